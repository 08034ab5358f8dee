// The forms layer: default instances, showing and unloading, the active MDI
// child, key preview and the small control helpers (see forms.h).
#include "core/forms.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/forms_shell.h"
#include "core/main_form.h"
#include "core/platform.h"

namespace kobrix {

namespace {

// Sees every key before the focused control does, for the windows that
// preview keys.
class KeyPreviewFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The replacement key press being delivered at the moment, or null. The filter lets this one
    // event pass, so the handlers do not see their own changed key again.
    QEvent* resending = nullptr;
};

// Runs a handler on a left click of one control and keeps the click there.
class ClickFilter : public QObject {
  public:
    // The control is the filter's parent, so the filter is deleted together with it.
    ClickFilter(QWidget* control, std::function<void()> handler)
        : QObject(control), handler_(std::move(handler))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Qt sends the second press of a double click as MouseButtonDblClick, so it has to arm
            // the click too; a double click then runs the handler twice, once for each release.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                pressed_ = true;
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && pressed_) {
                // Disarmed before the handler runs, as the handler may open a window with an event
                // loop of its own. A release outside the control ends the click without running
                // the handler.
                pressed_ = false;
                if (control->rect().contains(mouse->position().toPoint()) && handler_)
                    handler_();
            }
            return true;
        }
        default:
            return false;
        }
    }

  private:
    std::function<void()> handler_;
    bool pressed_ = false;
};

// Shows a control's key presses to a handler before the control gets them. The handler swallows
// the key by setting the code to 0; any other change of the code has no effect. Keys that
// VbKeyCode does not know pass without a call.
class KeyDownFilter : public QObject {
  public:
    KeyDownFilter(QWidget* control, std::function<void(int&, int)> handler)
        : QObject(control), handler_(std::move(handler))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        int code = VbKeyCode(*key);
        if (code == 0)
            return false;
        handler_(code, VbShift(key->modifiers()));
        return code == 0;
    }

  private:
    std::function<void(int&, int)> handler_;
};

// The character of a key press as the key handlers see it, or 0.
int AsciiOf(const QKeyEvent& key)
{
    // Keys without text, such as the arrows, and characters above 255 give 0: "é" gives 233, but
    // the euro sign, 8364, gives 0.
    const QString text = key.text();
    if (text.size() != 1 || text.at(0).unicode() > 255)
        return 0;
    return text.at(0).unicode();
}

// Sends a key press with another character in place of the original.
bool ResendWithCharacter(QObject* receiver, QKeyEvent* original, int ascii, QEvent** resending)
{
    // Key, modifiers and repeat flag stay those of the original and only the text changes: a
    // handler turning 97 into 65 makes the box receive "A" instead of "a".
    QKeyEvent copy(QEvent::KeyPress, original->key(), original->modifiers(),
                   QString(QChar(char16_t(ascii))), original->isAutoRepeat());
    // Deliveries can nest, so the outer marker is put back afterwards instead of being cleared.
    // sendEvent returns only after delivery, so the copy may live on the stack.
    QEvent* previous = *resending;
    *resending = &copy;
    QCoreApplication::sendEvent(receiver, &copy);
    *resending = previous;
    // The original is reported as handled whatever the receiver did with the copy; otherwise both
    // characters would arrive.
    return true;
}

// Shows a control's typed characters to a handler, which may swallow a character by setting it to
// 0 or replace it with another one from 1 to 255. Any value outside that range is ignored and the
// original key goes on.
class KeyPressFilter : public QObject {
  public:
    KeyPressFilter(QWidget* control, std::function<void(int&)> handler)
        : QObject(control), handler_(std::move(handler))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The copy sent by ResendWithCharacter comes back through this filter and has to pass, or
        // the handler would run on its own result.
        if (event->type() != QEvent::KeyPress || event == resending_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int original = AsciiOf(*key);
        if (original == 0)
            return false;
        int ascii = original;
        handler_(ascii);
        if (ascii == 0)
            return true;
        if (ascii != original && ascii > 0 && ascii < 256)
            return ResendWithCharacter(watched, key, ascii, &resending_);
        return false;
    }

  private:
    std::function<void(int&)> handler_;
    QEvent* resending_ = nullptr;
};

class SelectAllFilter : public QObject {
  public:
    explicit SelectAllFilter(QLineEdit* box) : QObject(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn) {
            // Let the box take the focus first, then select its text.
            static_cast<QObject*>(box)->event(event);
            box->selectAll();
            byMouse_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            // The box has already handled the event through the direct call above, so passing it
            // on would make it handle the focus twice.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && byMouse_) {
            // The click that gave the focus placed the cursor; a click without
            // a drag still selects everything.
            byMouse_ = false;
            if (!box->hasSelectedText())
                box->selectAll();
        }
        return false;
    }

  private:
    bool byMouse_ = false;
};

}  // namespace

// The state of the layer and the operations that need Form's inside.
class FormsCore {
  public:
    struct Entry {
        std::type_index type;
        Form* form;
    };
    // The registered windows in the order of their registration. Drop and the Form destructor take
    // entries out through Forget, so code that walks the list while handlers run needs a copy.
    static inline std::vector<Entry> registry;
    // The active MDI child, or null. It is set before the activation handlers run, so they already
    // see the new one; dialogs are not recorded here.
    static inline Form* active = nullptr;
    static inline QList<Form*> shownOrder;  // shown MDI children, most recent last
    static inline int internal = 0;         // > 0 while the layer moves windows itself
    static inline Forms::ModalRunner runner;
    static inline Forms::ModalRunner baseRunner;  // empty: RunModalLoop
    static inline KeyPreviewFilter* keyFilter = nullptr;

    // A counter rather than a flag, because guarded steps nest. While it is above zero,
    // SubWindowActivated takes the activation signals for the layer's own work and ignores them.
    struct Internal {
        Internal() { ++internal; }
        ~Internal() { --internal; }
    };

    static void EnsureKeyFilter()
    {
        // Runs from the Form constructor and again at loading: without an application object
        // nothing can be installed yet, and a later call makes up for it.
        if (keyFilter || !QCoreApplication::instance())
            return;
        keyFilter = new KeyPreviewFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keyFilter);
    }

    static void Forget(Form* form)
    {
        // Drop calls this and the destructor calls it again when the deferred deletion comes; the
        // second call finds nothing to remove.
        registry.erase(std::remove_if(registry.begin(), registry.end(),
                                      [form](const Entry& e) { return e.form == form; }),
                       registry.end());
        shownOrder.removeAll(form);
    }

    static void ShowMenusOf(Form* form)
    {
        if (!MAIN::IsLoaded())
            return;
        MAIN::Instance().ShowMenus(form ? form->MenuBarActions() : QList<QAction*>{});
    }

    static Form* NextChild()
    {
        // Searches from the end, so the child shown or activated last comes first: with A, B, C in
        // the list and C hidden, B is the answer.
        for (int i = int(shownOrder.size()) - 1; i >= 0; --i) {
            Form* f = shownOrder.at(i);
            if (f->loaded_ && f->IsShown())
                return f;
        }
        return nullptr;
    }

    // Makes a child the active one; the handlers run only on a real change.
    static void SetActive(Form* form, bool deactivateOld)
    {
        // Without this test a repeated showing of the active child would run its activation
        // handler again.
        if (form == active)
            return;
        Form* old = active;
        active = form;
        ShowMenusOf(form);
        if (MAIN::IsLoaded()) {
            // Setting the active frame makes the MDI area signal an activation, which would come
            // back through SubWindowActivated while this change is still going on.
            Internal guard;
            MAIN::Instance().MdiArea()->setActiveSubWindow(form ? form->sub_ : nullptr);
        }
        if (old && deactivateOld && old->loaded_)
            old->Form_Deactivate();
        // The deactivation handler may itself have activated another window or unloaded this one.
        // The second look at active and loaded_ keeps a change that is out of date from running
        // Form_Activate.
        if (form && active == form && form->loaded_)
            form->Form_Activate();
    }

    static void Register(std::type_index type, Form* form)
    {
        form->type_ = type;
        registry.push_back({type, form});
    }

    static void KeyDown(Form& form, int& code, int shift) { form.Form_KeyDown(code, shift); }
    static void KeyPress(Form& form, int& ascii) { form.Form_KeyPress(ascii); }

    static void RunLoad(Form& form)
    {
        EnsureKeyFilter();
        // Set before Form_Load, because ShowModeless, ShowModal and Hide do nothing on a form that
        // is not loaded, and the handler may call them.
        form.loaded_ = true;
        if (form.IsMdiChild()) {
            Internal guard;
            MAIN& shell = MAIN::Instance();
            auto* sub = new QMdiSubWindow;
            // Drop deletes the frame itself through deleteLater, so Qt must not delete it on
            // closing.
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            // No key closes a frame, whatever the desktop's Close keys are
            // (Ctrl+W on X11, Ctrl+F4 elsewhere): those keys belong to the
            // windows' own menus ("Run &Watercell"), and a child closed by a
            // key would end the program without its questions. The close
            // box stays.
            if (QMenu* system = sub->systemMenu()) {
                for (QAction* a : system->actions())
                    a->setShortcuts({});
            }
            // Read before setWidget, since the frame then lays the form out to its own size. A
            // size set explicitly is restored below; otherwise the frame's own choice stands.
            const bool sized = form.testAttribute(Qt::WA_Resized);
            const QSize client = form.size();
            sub->setWidget(&form);
            shell.MdiArea()->addSubWindow(sub);
            sub->hide();
            // Must come before SetClientSize, which resizes the frame only once sub_ is known and
            // would otherwise resize the form inside it.
            form.sub_ = sub;
            if (sized)
                form.SetClientSize(client);
        }
        // Runs last, so that sizes and positions set in the handler already reach the frame of an
        // MDI child.
        form.Form_Load();
    }

    // Runs Form_QueryUnload and then Form_Unload; a nonzero cancel from either keeps the form
    // loaded and gives false. A form that is not loaded, or is already unloading, gives true at
    // once, so an Unload called from one of these handlers does not start a second round.
    static bool Unload(Form& form, int mode)
    {
        if (!form.loaded_ || form.unloading_)
            return true;
        // Clears the flag on every way out, a refusal included; otherwise a cancelled form could
        // not be unloaded later. Drop only schedules the deletion, so the form still exists when
        // this destructor runs.
        struct Unloading {
            Form& f;
            ~Unloading() { f.unloading_ = false; }
        } unloading{form};
        form.unloading_ = true;
        int cancel = 0;
        form.Form_QueryUnload(cancel, mode);
        if (cancel != 0)
            return false;
        cancel = 0;
        form.Form_Unload(cancel);
        if (cancel != 0)
            return false;
        Drop(form);
        return true;
    }

    // Asks every child before unloading any, so a refusal in the first pass leaves all the windows
    // loaded. A refusal by Form_Unload in the second pass stops the closing too, but the children
    // before it are already dropped. Windows that are not MDI children are dropped without their
    // unload handlers.
    static bool CloseShell()
    {
        // A copy, because Drop changes the registry during the second pass.
        QList<Form*> children;
        for (const auto& e : registry)
            if (e.form->IsMdiChild())
                children << e.form;
        for (Form* child : children) {
            int cancel = 0;
            if (child->loaded_)
                child->Form_QueryUnload(cancel, vbFormMDIForm);
            if (cancel != 0)
                return false;
        }
        for (Form* child : children) {
            // The handlers of an earlier child may have unloaded this one.
            if (!child->loaded_)
                continue;
            int cancel = 0;
            child->Form_Unload(cancel);
            if (cancel != 0)
                return false;
            Drop(*child);
        }
        // The program ends with its shell: no window stays loaded out of sight.
        while (!registry.empty())
            Drop(*registry.back().form);
        if (MAIN::IsLoaded()) {
            MAIN::Instance().ShowMenus({});
            MAIN::Instance().hide();
            MAIN::Instance().deleteLater();
        }
        QCoreApplication::quit();
        return true;
    }

    static void DestroyAll()
    {
        std::vector<Entry> all;
        // Emptying the registry first keeps the loop valid: each Form destructor calls Forget,
        // which would otherwise erase from the vector being walked.
        all.swap(registry);
        active = nullptr;
        shownOrder.clear();
        for (auto& e : all) {
            // With loaded_ cleared, a close event arriving during the teardown does not start an
            // unload.
            e.form->loaded_ = false;
            // The form is the frame's child widget, so deleting the frame deletes the form;
            // deleting both would free it twice.
            if (QMdiSubWindow* sub = e.form->sub_)
                delete sub;
            else
                delete e.form;
        }
        MAIN::Destroy();
        runner = nullptr;
        // Carries out the deletions that earlier Drop calls left to deleteLater, without waiting
        // for an event loop to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Hides the window and drops its instance (no handlers).
    static void Drop(Form& form)
    {
        // Read before the window is hidden, as the answer is lost afterwards.
        const bool wasShown = form.IsShown();
        const bool wasActive = active == &form;
        // Cleared before the hiding and the signal, so that handlers reached from there find the
        // form unloaded, and NextChild cannot pick it.
        form.loaded_ = false;
        Forget(&form);
        {
            Internal guard;
            form.HideWindow();
        }
        // This signal ends a modal loop waiting for the form. A form hidden earlier has already
        // sent it from Hide.
        if (wasShown)
            emit form.Closed();
        // The old child is gone for its handlers, so its Form_Deactivate is left out; the next
        // child still gets its Form_Activate.
        if (wasActive)
            SetActive(NextChild(), false);
        if (QMdiSubWindow* sub = form.sub_) {
            if (MAIN::IsLoaded()) {
                Internal guard;
                MAIN::Instance().MdiArea()->removeSubWindow(sub);
            }
            // Takes the form along as its child widget. The deletion is deferred because Drop is
            // often reached from an event or handler of this very form.
            sub->deleteLater();
        } else {
            form.deleteLater();
        }
    }
};

// ---------------------------------------------------------------- Forms

namespace Forms {

// Hands back the runner it replaces, so that a caller can put it back. An empty runner makes
// ShowModal fall back to the base runner and then to RunModalLoop.
ModalRunner SetModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(FormsCore::runner);
    FormsCore::runner = std::move(runner);
    return previous;
}

ModalRunner SetBaseModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(FormsCore::baseRunner);
    FormsCore::baseRunner = std::move(runner);
    return previous;
}

void RunModalLoop(Form& form)
{
    // A form already hidden has sent Closed before the connection below exists, so the loop would
    // wait for it without end.
    if (!form.IsShown())
        return;
    QEventLoop loop;
    QObject::connect(&form, &Form::Closed, &loop, &QEventLoop::quit);
    // Ends the loop as well when the form is deleted without having been hidden first.
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

Form* ActiveChild() { return FormsCore::active; }

QList<Form*> LoadedForms()
{
    // The caller gets a copy of the list and may unload windows while walking it, though the
    // pointers of dropped forms stay valid only until their deferred deletion.
    QList<Form*> out;
    for (const auto& e : FormsCore::registry)
        out << e.form;
    return out;
}

void DestroyAll() { FormsCore::DestroyAll(); }

namespace detail {

Form* Find(std::type_index type)
{
    for (const auto& e : FormsCore::registry)
        if (e.type == type)
            return e.form;
    return nullptr;
}

void Register(std::type_index type, Form* form) { FormsCore::Register(type, form); }

void RunLoad(Form& form) { FormsCore::RunLoad(form); }

}  // namespace detail

namespace shell {

void SubWindowActivated(QMdiSubWindow* sub)
{
    // Only a change the analyst made counts; the layer's own moves, focus
    // going to a message box or a modal window and back, and the program
    // losing the focus are no activation.
    if (FormsCore::internal > 0 || !sub || QApplication::activeModalWidget())
        return;
    Form* form = qobject_cast<Form*>(sub->widget());
    if (!form || !form->IsLoaded() || !form->IsShown() || form == FormsCore::active)
        return;
    // Moves the form to the end, so that it is the first choice of NextChild once the children
    // activated after it are gone.
    FormsCore::shownOrder.removeAll(form);
    FormsCore::shownOrder.append(form);
    FormsCore::SetActive(form, true);
}

bool CloseShell() { return FormsCore::CloseShell(); }

void ShellDestroyed()
{
    // Forgets the order and the active child without running handlers; the registry keeps its
    // entries.
    FormsCore::shownOrder.clear();
    FormsCore::active = nullptr;
}

}  // namespace shell

}  // namespace Forms

// ---------------------------------------------------------------- Form

Form::Form(Kind kind) : QWidget(nullptr, kind == Kind::Dialog ? Qt::Dialog : Qt::Widget), kind_(kind)
{
    FormsCore::EnsureKeyFilter();
}

Form::~Form()
{
    // Covers a form deleted without Drop. The active child is cleared directly: no handler runs
    // and no other child takes its place.
    FormsCore::Forget(this);
    if (FormsCore::active == this)
        FormsCore::active = nullptr;
}

bool Form::IsShown() const
{
    // A child's own hidden flag does not tell whether its frame is shown, so the frame is asked.
    // isHidden looks at the window's own state, so a child stays shown while only the shell around
    // it is hidden.
    if (IsMdiChild())
        return sub_ && !sub_->isHidden();
    return !isHidden();
}

QWidget* Form::Frame() const
{
    if (sub_)
        return sub_;
    return const_cast<Form*>(this);
}

void Form::ShowWindow()
{
    if (IsMdiChild()) {
        if (!sub_)
            return;
        MAIN& shell = MAIN::Instance();
        if (shell.isHidden())
            shell.ShowModeless();
        sub_->show();
        sub_->raise();
        return;
    }
    if (MAIN::IsLoaded() && MAIN::Instance().windowHandle()) {
        // Creates the native window, without which windowHandle() would still be null before the
        // first showing. The transient parent, set before show(), lets the window system keep the
        // dialog above the shell.
        winId();
        if (QWindow* window = windowHandle())
            window->setTransientParent(MAIN::Instance().windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void Form::HideWindow()
{
    if (sub_)
        sub_->hide();
    else
        hide();
}

void Form::ShowModeless()
{
    if (!loaded_)
        return;
    // For a window that is not an MDI child, Form_Activate runs only when it goes from hidden to
    // shown; for a child SetActive decides, on a change of the active one.
    const bool wasShown = IsShown();
    {
        FormsCore::Internal guard;
        ShowWindow();
    }
    if (IsMdiChild()) {
        FormsCore::shownOrder.removeAll(this);
        FormsCore::shownOrder.append(this);
        FormsCore::SetActive(this, true);
    } else if (!wasShown) {
        Form_Activate();
    }
}

// Shows the form and returns once it is closed. An MDI child cannot be modal, so it is shown
// modeless and the call returns at once. A call for a form already in its modal run returns at
// once too, instead of stacking a second loop.
void Form::ShowModal()
{
    if (!loaded_)
        return;
    if (IsMdiChild()) {
        ShowModeless();
        return;
    }
    if (modalDepth_ > 0)
        return;
    {
        FormsCore::Internal guard;
        if (!isHidden())
            hide();  // the modality of a shown window changes only through a new showing
        setWindowModality(Qt::ApplicationModal);
        ShowWindow();
    }
    // The handler and the modal run can both end in the form's deletion, so every later step asks
    // this pointer first.
    QPointer<Form> self(this);
    struct ModalScope {
        QPointer<Form>& f;
        ~ModalScope()
        {
            if (f) {
                --f->modalDepth_;
                // The modality is lifted only after the outermost run and while hidden, since Qt
                // applies a change of modality at the next showing.
                if (f->modalDepth_ == 0 && f->isHidden())
                    f->setWindowModality(Qt::NonModal);
            }
        }
    } scope{self};
    // Raised before Form_Activate, so a ShowModal called from that handler returns instead of
    // starting a second run.
    ++modalDepth_;
    Form_Activate();
    // Form_Activate may already have hidden or unloaded the form; the run is then skipped.
    if (self && self->loaded_ && self->IsShown()) {
        Forms::ModalRunner run = FormsCore::runner       ? FormsCore::runner
                                 : FormsCore::baseRunner ? FormsCore::baseRunner
                                                         : Forms::ModalRunner(Forms::RunModalLoop);
        run(*this);
    }
    // A runner may return with the form still shown, for instance when the application quits its
    // loops. Hiding it here keeps a modal window from staying behind and blocking the others.
    if (self && self->loaded_ && self->IsShown())
        self->Hide();
}

void Form::Hide()
{
    if (!loaded_ || !IsShown())
        return;
    {
        FormsCore::Internal guard;
        HideWindow();
    }
    // Under RunModalLoop this only asks the loop to end; the activation or deactivation below
    // still runs before ShowModal goes on.
    emit Closed();
    if (IsMdiChild()) {
        FormsCore::shownOrder.removeAll(this);
        // Hiding a child that is not the active one leaves the activation as it is.
        if (FormsCore::active == this)
            FormsCore::SetActive(FormsCore::NextChild(), true);
    } else {
        Form_Deactivate();
    }
}

bool Form::Unload() { return FormsCore::Unload(*this, vbFormCode); }

QMenu* Form::AddMenu(const QString& caption)
{
    auto* menu = new QMenu(caption, this);
    // Kept for every form, since the shell shows an MDI child's menus from this list whenever the
    // child becomes active.
    menuBarActions_ << menu->menuAction();
    AddToOwnBar(menu->menuAction());
    return menu;
}

QAction* Form::AddMenuItem(const QString& caption)
{
    auto* action = new QAction(caption, this);
    menuBarActions_ << action;
    AddToOwnBar(action);
    return action;
}

void Form::AddToOwnBar(QAction* action)
{
    // A child has no bar of its own. If it is active now, the shell is given the longer list at
    // once; otherwise SetActive hands it over later.
    if (IsMdiChild()) {
        if (FormsCore::active == this)
            FormsCore::ShowMenusOf(this);
        return;
    }
    if (!ownMenuBar_) {
        ownMenuBar_ = new QMenuBar(this);
        if (layout())
            layout()->setMenuBar(ownMenuBar_);
    }
    ownMenuBar_->addAction(action);
}

void Form::SetClientSize(QSize size)
{
    if (sub_) {
        // The frame has to be larger than the form by its borders: 400 by 300 with margins of 4
        // left, right and below and 30 above makes a frame of 408 by 334.
        const QMargins m = sub_->contentsMargins();
        sub_->resize(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
    } else {
        resize(size);
    }
}

void Form::SetSizeTwips(int width, int height) { SetClientSize(QSize(TwipsToPixelsX(width), TwipsToPixelsY(height))); }
void Form::SetWidthTwips(int width) { SetClientSize(QSize(TwipsToPixelsX(width), this->height())); }
int Form::WidthTwips() const { return PixelsToTwipsX(width()); }
int Form::HeightTwips() const { return PixelsToTwipsY(height()); }

void Form::MoveTwips(int left, int top) { Frame()->move(TwipsToPixelsX(left), TwipsToPixelsY(top)); }

void Form::CentreOnScreen()
{
    // Applies the style and its fonts first, as the size computed from the layout depends on them.
    // A size that was set explicitly is not replaced.
    ensurePolished();
    if (layout() && !testAttribute(Qt::WA_Resized))
        adjustSize();
    QWidget* frame = Frame();
    // The window system's borders are known only once the window is visible; before that its plain
    // size has to do.
    const QSize size = frame->isVisible() ? frame->frameGeometry().size() : frame->size();
    // Positions come from the platform's screen size, converted from twips: 800 by 600 on a screen
    // of 1920 by 1080 pixels puts the corner at 560, 240.
    const int screenWidth = TwipsToPixelsX(Sys().ScreenWidthTwips());
    const int screenHeight = TwipsToPixelsY(Sys().ScreenHeightTwips());
    // A window larger than the screen keeps its top left corner on it.
    frame->move(std::max(0, (screenWidth - size.width()) / 2), std::max(0, (screenHeight - size.height()) / 2));
}

void Form::closeEvent(QCloseEvent* event)
{
    // The layer hides and drops the window itself.
    event->ignore();
    // A close event that arrives while the form is unloading must not start the questions again.
    if (loaded_ && !unloading_)
        FormsCore::Unload(*this, vbFormControlMenu);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The Enter key of the keypad carries KeypadModifier, which is masked out; with Shift, Ctrl or
    // Alt held the key is not a button press.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        QPushButton* target = nullptr;
        // A focused button of this form goes before the default button, so Enter presses what the
        // user sees selected.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget()); focused && FormOf(focused) == this)
            target = focused;
        else if (defaultButton_ && defaultButton_->isVisibleTo(this) && defaultButton_->isEnabled())
            target = defaultButton_;
        if (target) {
            target->click();
            event->accept();
            return;
        }
    }
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cancelButton_ &&
        cancelButton_->isVisibleTo(this) && cancelButton_->isEnabled()) {
        cancelButton_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::mousePressEvent(QMouseEvent* event)
{
    // A click on a control (a label without a handler included) is not a
    // click on the window.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Form::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        // Press and release must both fall on the bare window: a press there that is released over
        // a control or outside runs nothing.
        if (rect().contains(event->position().toPoint()) && !childAt(event->position().toPoint()))
            Form_Click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- keys

namespace {

// The window whose key preview sees a key arriving at this widget.
Form* PreviewTarget(QWidget* widget)
{
    // Finds the form for a key at a frame, at a widget inside a form or at the shell itself, where
    // the active child takes it. Null means that no form previews the key.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget))
        return qobject_cast<Form*>(sub->widget());
    if (Form* form = FormOf(widget))
        return form;
    if (MAIN::IsLoaded() && (widget == &MAIN::Instance() || MAIN::Instance().isAncestorOf(widget)))
        return FormsCore::active;
    return nullptr;
}

}  // namespace

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers a key to the QWindow before the widget, and the application filter sees both, so
    // objects that are no widgets are passed over.
    if (event->type() != QEvent::KeyPress || event == resending || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A key travels from the focused control up to its window; see it once.
    QWidget* focus = QApplication::focusWidget();
    // Without a focused widget the key arrives at the top-level window, and only that delivery
    // counts.
    if (focus ? widget != focus : !widget->isWindow())
        return false;
    QPointer<Form> form = PreviewTarget(widget);
    if (!form || !form->IsLoaded())
        return false;
    // A form without key preview still gets the keys that arrive at the form itself rather than at
    // one of its controls.
    if (!form->KeyPreview() && widget != form.data())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int code = VbKeyCode(*key);
    if (code != 0) {
        // Key down comes before key press. Setting the code to 0 here swallows the whole key, so
        // the character step below does not run.
        FormsCore::KeyDown(*form, code, VbShift(key->modifiers()));
        if (code == 0)
            return true;
    }
    const int original = AsciiOf(*key);
    // The key-down handler may have deleted the form, hence the second look at the pointer.
    if (original != 0 && form) {
        int ascii = original;
        FormsCore::KeyPress(*form, ascii);
        if (ascii == 0)
            return true;
        if (ascii != original && ascii > 0 && ascii < 256)
            return ResendWithCharacter(watched, key, ascii, &resending);
    }
    return false;
}

int VbKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;  // 65..90
    // The digits of the keypad have codes of their own: 5 gives 101 there and 53 on the main keys.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16)
        return vbKeyF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    // A sign that exists on both parts of the keyboard is told apart by the modifier; the main-key
    // codes follow the US layout, where * shares the key of 8, code 56.
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    // The shifted signs of the digit row give the code of their digit: ! gives 49 as 1 does, and )
    // gives 48 as 0 does.
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    case Qt::Key_ParenLeft: return 57;
    case Qt::Key_ParenRight: return 48;
    // With 0 the key-down handlers are not called, but a character the key carries still reaches
    // the key-press handlers.
    default: return 0;
    }
}

int VbShift(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

// ---------------------------------------------------------------- controls

OptionGroup::OptionGroup(QObject* parent) : QObject(parent), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    // A change of choice toggles two buttons, one off and one on; counting only the one switched
    // on gives a single Click. Changes made from code run it as well.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit Click(id);
    });
}

void OptionGroup::Add(int index, QRadioButton* button)
{
    // The array's buttons are exclusive through the group alone.
    button->setAutoExclusive(false);
    // The index becomes the button's id in the group. It must not be -1: Qt then picks an id of
    // its own, and Selected uses -1 for no choice.
    group_->addButton(button, index);
}

QRadioButton* OptionGroup::Button(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

QList<int> OptionGroup::Indices() const
{
    QList<int> out;
    for (QAbstractButton* b : group_->buttons())
        out << group_->id(b);
    std::sort(out.begin(), out.end());
    return out;
}

int OptionGroup::Selected() const
{
    QAbstractButton* b = group_->checkedButton();
    return b ? group_->id(b) : -1;
}

bool OptionGroup::Select(int index)
{
    QAbstractButton* b = group_->button(index);
    if (!b)
        return false;
    b->setChecked(true);  // toggled runs Click only when it was not selected
    return true;
}

// Unlike Select, this runs Click even when the button is already chosen: setChecked would toggle
// nothing then, so the signal is sent directly.
bool OptionGroup::SelectAndClick(int index)
{
    QAbstractButton* b = group_->button(index);
    if (!b)
        return false;
    if (b->isChecked())
        emit Click(index);
    else
        b->setChecked(true);
    return true;
}

void OptionGroup::Clear()
{
    QAbstractButton* b = group_->checkedButton();
    if (!b)
        return;
    // An exclusive group does not let its checked button be switched off, so the rule is lifted
    // for that one step. No Click runs, as no button is switched on.
    group_->setExclusive(false);
    b->setChecked(false);
    group_->setExclusive(true);
}

Form* FormOf(QWidget* widget)
{
    // Starts with the widget itself, so a form gives itself, and a control gives the nearest form
    // around it.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = qobject_cast<Form*>(w))
            return form;
    return nullptr;
}

bool MoveFocus(QWidget* control)
{
    // Refuses a control that could not take the focus and tells the caller so with false.
    if (!control || !control->isEnabled() || control->isHidden() || control->focusPolicy() == Qt::NoFocus)
        return false;
    Form* form = FormOf(control);
    QWidget* top = form ? static_cast<QWidget*>(form) : control->window();
    // Catches a control inside a hidden container, whose own hidden flag is not set; whether the
    // form itself is shown is tested next.
    if (control != top && !control->isVisibleTo(top))
        return false;
    if (form && !form->IsShown())
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

void SelectAllOnFocus(QLineEdit* box) { box->installEventFilter(new SelectAllFilter(box)); }

void OnClick(QWidget* control, std::function<void()> handler)
{
    // Each call adds one more filter and replaces none.
    control->installEventFilter(new ClickFilter(control, std::move(handler)));
}

void OnKeyDown(QWidget* control, std::function<void(int& KeyCode, int Shift)> handler)
{
    // Qt asks the filter installed last first, so of several key handlers on one control the
    // latest sees the key first and can keep it from the others.
    control->installEventFilter(new KeyDownFilter(control, std::move(handler)));
}

void OnKeyPress(QWidget* control, std::function<void(int& KeyAscii)> handler)
{
    control->installEventFilter(new KeyPressFilter(control, std::move(handler)));
}

Integer CheckValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void WriteText(QLineEdit* box, const QString& text)
{
    if (box->text() == text)
        emit box->textChanged(text);  // the same text: its handler runs all the same
    else
        box->setText(text);
}

void WriteChecked(QCheckBox* box, bool checked)
{
    // setChecked sends no toggled signal without a change, so it is sent here to run the handler
    // all the same.
    if (box->isChecked() == checked)
        emit box->toggled(checked);
    else
        box->setChecked(checked);
}

void SetCheckValue(QCheckBox* box, int value)
{
    if (value == 2)
        box->setTristate(true);
    // Values other than 1 and 2 uncheck the box.
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

namespace {
double DpiX()
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen, 96 dots per inch is assumed.
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double DpiY()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
}  // namespace

// An inch has 1440 twips, so at 96 dots per inch a pixel is 15 twips. Rounding makes the way back
// inexact: 1000 twips give 67 pixels, which give 1005 twips.
int TwipsToPixelsX(int twips) { return qRound(twips * DpiX() / 1440.0); }
int TwipsToPixelsY(int twips) { return qRound(twips * DpiY() / 1440.0); }
void PlaceTwips(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}
void KeepPlaceWhenHidden(QWidget* control)
{
    QSizePolicy p = control->sizePolicy();
    // The layout keeps the control's space while it is hidden, so its neighbours do not move.
    p.setRetainSizeWhenHidden(true);
    control->setSizePolicy(p);
}
int PixelsToTwipsX(int pixels) { return qRound(pixels * 1440.0 / DpiX()); }
int PixelsToTwipsY(int pixels) { return qRound(pixels * 1440.0 / DpiY()); }

}  // namespace kobrix
