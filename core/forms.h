#pragma once
// The forms layer: how KOBRIX windows are written.
//
// WINDOWS
//   Every window except the shell MAIN (core/main_form.h) derives from
//   kobrix::Form and is named as the program names it (class KOB, SETUPFORM).
//   The constructor builds the window's design state: every control with its
//   caption, initial value, visibility and tab order, and the connections of
//   its handlers. Handlers are slots named Control_Event (OK_Click,
//   nColors_Box_Change). Override what the window needs:
//       Form_Load()                      after construction, before first shown
//       Form_Activate()/Form_Deactivate() see ACTIVATION
//       Form_QueryUnload(Cancel, UnloadMode), Form_Unload(Cancel)
//                                        set Cancel non-zero to refuse the close
//       Form_KeyDown(KeyCode, Shift), Form_KeyPress(KeyAscii)   see KEYS
//       Form_Click()                     a click on the window's own background
//   Pass Form::Kind::MdiChild to the constructor for the windows that live in
//   MAIN (KOB, SAMPLING, ASDILUTOR); every other window is a Kind::Dialog.
//
// ONE DEFAULT INSTANCE
//   Forms::Get<T>() returns the one instance of window T, building it and
//   running Form_Load (without showing it) on first use. Reach windows and
//   their controls only through it: Forms::Get<KOB>().MethodFile->setText(..)
//   loads KOB when it is not loaded. Never keep a pointer to a window or a
//   control across an Unload.
//       Forms::Load<T>()          same as Get: load without showing
//       Forms::IsLoaded<T>()      is there an instance (does not load)
//       w.ShowModeless()          show; an MDI child becomes the active child
//       w.ShowModal()             show and wait until the window is hidden or
//                                 unloaded, through the modal runner (an MDI
//                                 child is never modal: it is shown modeless)
//       w.Hide()                  hide; the instance and its state stay
//       w.Unload()                Form_QueryUnload(Cancel, vbFormCode), then
//                                 Form_Unload(Cancel); unless refused the
//                                 window is hidden and its instance dropped:
//                                 the next Get builds a fresh one from the
//                                 design state. Code after `Unload()` in a
//                                 handler of that window still runs on the old
//                                 instance, which is deleted once the event
//                                 loop gets control back.
//       Forms::Unload<T>()        unloads T when it is loaded
//       w.IsShown(), w.IsShownModal(), Forms::LoadedForms()
//   Use these, never show()/hide()/close() on a Form. The close box runs
//   Form_QueryUnload with vbFormControlMenu and then unloads the window.
//
// REACHING ANOTHER WINDOW
//   All windows are in one library, above the window-free logic, so a window
//   includes another's header and reaches it through Forms::Get<X>(). A menu
//   item or button of KOB that leads to another window is connected in
//   KOB::ConnectHandlers to KOB's own slot named for it (Watercell_Click,
//   ASSetup_Click); that slot does KOB's own steps and then shows the window:
//       void KOB::Watercell_Click(int Index) { ...; Forms::Get<WATERFORM>().ShowModal(); }
//   Until the window exists its item stays unconnected and does nothing; the
//   window's arrival adds the connect line and the Get call to the slot. The
//   other windows never connect KOB's items themselves. Window-free code
//   never reaches a window: it returns what happened (a check returns what
//   failed) and the window acts on it; people and the platform are reached
//   through core/platform.h.
//
// MODAL RUNNER
//   ShowModal() shows the window application-modal and then calls the modal
//   runner, which by default runs an event loop until the window is hidden or
//   unloaded. Tests install their own, which fills in and closes the window
//   without blocking:
//       Forms::ModalRunnerGuard runner([](Form& w) {
//           if (auto* nf = dynamic_cast<NewFolder*>(&w)) { ...; return; }
//           auto& s = static_cast<SETUPFORM&>(w); ...; s.Command1->click(); });
//   It is called for every modal window, nested ones included (a click in
//   the runner that opens another modal window calls the runner again before
//   it returns). A window still shown when the runner returns is hidden. The
//   guard puts the previous runner back; Forms::SetModalRunner sets one.
//   Without an installed runner the base runner serves: the event loop
//   (Forms::RunModalLoop) unless Forms::SetBaseModalRunner chose another
//   (the test programs make it fail the test at once).
//
// ACTIVATION (MDI children)
//   The layer keeps the active MDI child itself. Form_Deactivate of the old
//   child and then Form_Activate of the new one run, synchronously, only when
//   the active child really changes: a child shown (first time, or again after
//   Hide) becomes active; when the active child is hidden or unloaded, the
//   child shown most recently before it becomes active (no Form_Deactivate
//   for an unloaded child); a click on another child activates it. A message
//   box, a modal window, or the program losing the focus is no activation.
//   Dialogs get Form_Activate each time they are shown and Form_Deactivate
//   when hidden. Forms::ActiveChild() is the active child or nullptr.
//
// MENUS
//   An MDI child builds its menus with AddMenu("&Data") (then the usual QMenu
//   calls: addAction, setShortcut, addSeparator) and AddMenuItem("&About
//   KOBRIX...") for an item on the bar itself. MAIN's menu bar shows the menus
//   of the active child only, so their shortcut keys work only while that
//   child is active. Enable, disable, hide and check the QActions as usual.
//
// CONTROL VALUES WRITTEN FROM CODE
//   Writing a value from code runs the control's handler at once, nested,
//   only when the value really changes, and the handler runs to its end
//   before the writing statement goes on. Connect:
//       QLineEdit::textChanged        for X_Change   (setText raises it)
//       QCheckBox::toggled            for X_Click    (setChecked raises it)
//       OptionGroup::Click            for an option-button array X_Click(Index)
//   with ordinary (direct) connections. Use no signal blockers, validators,
//   input masks or queued connections on these controls. A handler may write
//   its own control again (a correction); that runs the handler nested.
//   Check box values as the program keeps them: CheckValue(box) 1 or 0,
//   SetCheckValue(box, v).
//   The routines that show a record in the controls write with
//   WriteText(box, text) and WriteChecked(box, on) (and SelectAndClick for
//   options): the value is written and its handler runs even when the control
//   already held it, so the record ends holding what the controls show.
//
// OPTION-BUTTON ARRAYS
//   OptionGroup g(this); g.Add(1, rb1); g.Add(2, rb2);  (ids are the indices)
//   connect(&g, &OptionGroup::Click, this, &KOB::ScanType_Click);
//       g.Select(i)          selects option i; Click(i) runs if it was not
//                            already selected (a real change)
//       g.SelectAndClick(i)  selects option i and runs Click(i) in any case
//       g.Selected()         index of the selected option, or -1
//       g.Clear()            no option selected; no handler runs
//   A click of the analyst on an option runs Click(i) when the selection
//   changes. Select/SelectAndClick of an index without an option do nothing
//   and return false.
//
// VISIBLE, FOCUS, SELECTION
//   A control's Visible is its own flag: Visible(w) == !w->isHidden(), set
//   with setVisible/setHidden; it does not depend on the parent being shown.
//   MoveFocus(w) moves the focus only to a visible (with all its containers),
//   enabled control of a shown window and returns whether it did; the
//   control gets the focus when its window is the active one.
//   SelectAllOnFocus(box) makes a text box select its whole text whenever it
//   gets the focus (by code, Tab or a mouse click without drag).
//
// CLICKS ON LABELS AND PICTURES
//   OnClick(label, [this] { Label1_Click(); }) runs the handler on a left click
//   (press and release on the control); the click goes no further. A click on
//   a control without a handler is not a click on the window: Form_Click runs
//   only for the window's own background (make decoration such as lines
//   transparent for the mouse so that clicks on it reach the window).
//
// KEYS
//   Key codes are the program's classic ones (vbKeyF1 = 112, letters 65-90,
//   digits 48-57), Shift bits vbShiftMask 1, vbCtrlMask 2, vbAltMask 4.
//   SetKeyPreview(true): Form_KeyDown/Form_KeyPress see every key pressed in
//   the window before its controls do; set KeyCode or KeyAscii to 0 to keep
//   the key from the control, or change KeyAscii to pass another character.
//   Shift, Ctrl and Alt arrive as keys of their own too (16, 17, 18).
//   OnKeyDown(control, f) / OnKeyPress(control, f) give one control its own
//   key handler (after the window's preview). Menu shortcuts are served first.
//   SetDefaultButton(b): Enter clicks b (Enter on a focused push button clicks
//   that button); SetCancelButton(b): Escape clicks b.
//
// SIZES AND POSITIONS
//   Twips (1/1440 inch) are converted at the screen's logical DPI (15 twips a
//   pixel at 96 DPI): TwipsToPixelsX/Y, PixelsToTwipsX/Y. SetSizeTwips(w, h)
//   sets the window's client area; MoveTwips(left, top) places the window on
//   the screen (dialogs) or in MAIN's client area (MDI children). Layouts may
//   serve the controls; KeepPlaceWhenHidden(control) keeps a hidden control's
//   room in its layout. CentreOnScreen() centres the window on the screen in
//   one move (call it from Form_Load of the dialogs that centre themselves;
//   a window with a layout and no size of its own takes its natural size).
//   The screen size comes from Sys().ScreenWidthTwips()/ScreenHeightTwips().
//
// MORE CONTROLS
//   The picture box (status panels, plots, pictures used as buttons):
//   core/forms_picture.h; the grid (the run's results table):
//   core/forms_grid.h; the keystroke checks of the entry boxes:
//   core/entry_boxes.h (window-free half core/entry_checks.h). Each such
//   header is the manual of its control.
//
// VERSION
//   kobrix::App::Major, Minor, Revision: the program's version numbers.
#include <QList>
#include <QObject>
#include <QSize>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "core/types.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace kobrix {

namespace App {
constexpr Integer Major = KOBRIX_VERSION_MAJOR;
constexpr Integer Minor = KOBRIX_VERSION_MINOR;
constexpr Integer Revision = KOBRIX_VERSION_PATCH;
}  // namespace App

// Why a window is being unloaded (Form_QueryUnload's UnloadMode).
enum UnloadMode : int {
    vbFormControlMenu = 0,  // its close box
    vbFormCode = 1,         // Unload from code
    vbFormMDIForm = 4,      // the shell MAIN is being closed
};

// Shift state bits of the key handlers.
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Key codes of the key handlers (letters and digits are their capital ASCII).
enum KeyCode : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyPause = 19,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyF1 = 112,
    vbKeyF2,
    vbKeyF3,
    vbKeyF4,
    vbKeyF5,
    vbKeyF6,
    vbKeyF7,
    vbKeyF8,
    vbKeyF9,
    vbKeyF10,
    vbKeyF11,
    vbKeyF12,
};

// The key code of a key event (0 for keys without one) and its shift bits.
int VbKeyCode(const QKeyEvent& event);
int VbShift(Qt::KeyboardModifiers modifiers);

class Form;

namespace Forms {

using ModalRunner = std::function<void(Form&)>;

template <class T> T& Get();
template <class T> T& Load() { return Get<T>(); }
template <class T> bool IsLoaded();
template <class T> void Unload();

// Installs a modal runner (an empty one means the default event loop);
// returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

// The runner used while none is installed (an empty one means
// RunModalLoop); returns the previous one. DestroyAll keeps it.
ModalRunner SetBaseModalRunner(ModalRunner runner);
// The layer's own modal wait: runs events until the window is hidden or
// unloaded.
void RunModalLoop(Form& form);

// Restores the modal runner it found when it goes out of scope.
class ModalRunnerGuard {
  public:
    explicit ModalRunnerGuard(ModalRunner runner) : previous_(SetModalRunner(std::move(runner))) {}
    ~ModalRunnerGuard() { SetModalRunner(std::move(previous_)); }
    ModalRunnerGuard(const ModalRunnerGuard&) = delete;
    ModalRunnerGuard& operator=(const ModalRunnerGuard&) = delete;

  private:
    ModalRunner previous_;
};

// The active MDI child, or nullptr.
Form* ActiveChild();
// Every loaded window, in the order they were loaded.
QList<Form*> LoadedForms();
// Tests: deletes every window and MAIN at once, without running handlers,
// and removes the installed modal runner (the base runner stays).
void DestroyAll();

namespace detail {
Form* Find(std::type_index type);
void Register(std::type_index type, Form* form);
void RunLoad(Form& form);
}  // namespace detail

}  // namespace Forms

class Form : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { Dialog, MdiChild };

    explicit Form(Kind kind = Kind::Dialog);
    ~Form() override;

    Kind FormKind() const { return kind_; }
    bool IsMdiChild() const { return kind_ == Kind::MdiChild; }

    void ShowModeless();
    void ShowModal();
    void Hide();
    // False when Form_QueryUnload or Form_Unload refused.
    bool Unload();

    bool IsLoaded() const { return loaded_; }
    // The window itself is on screen (shown and not hidden).
    bool IsShown() const;
    bool IsShownModal() const { return modalDepth_ > 0; }

    void SetKeyPreview(bool on) { keyPreview_ = on; }
    bool KeyPreview() const { return keyPreview_; }
    void SetDefaultButton(QPushButton* button) { defaultButton_ = button; }
    void SetCancelButton(QPushButton* button) { cancelButton_ = button; }

    QMenu* AddMenu(const QString& caption);
    QAction* AddMenuItem(const QString& caption);
    const QList<QAction*>& MenuBarActions() const { return menuBarActions_; }

    void SetSizeTwips(int width, int height);
    void SetWidthTwips(int width);
    int WidthTwips() const;
    int HeightTwips() const;
    void MoveTwips(int left, int top);
    void CentreOnScreen();

    // The sub-window that holds an MDI child in MAIN (nullptr for dialogs and
    // before the child is loaded).
    QMdiSubWindow* SubWindow() const { return sub_; }

  signals:
    // The window was hidden or unloaded.
    void Closed();

  protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode)
    {
        (void)Cancel;
        (void)UnloadMode;
    }
    virtual void Form_Unload(int& Cancel) { (void)Cancel; }
    virtual void Form_KeyDown(int& KeyCode, int Shift)
    {
        (void)KeyCode;
        (void)Shift;
    }
    virtual void Form_KeyPress(int& KeyAscii) { (void)KeyAscii; }
    virtual void Form_Click() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class FormsCore;
    void ShowWindow();
    void HideWindow();
    QWidget* Frame() const;
    void AddToOwnBar(QAction* action);
    void SetClientSize(QSize size);

    Kind kind_;
    std::type_index type_ = typeid(void);
    bool loaded_ = false;
    bool unloading_ = false;
    bool pressed_ = false;
    int modalDepth_ = 0;
    bool keyPreview_ = false;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QList<QAction*> menuBarActions_;
    QMenuBar* ownMenuBar_ = nullptr;
    QMdiSubWindow* sub_ = nullptr;
};

// An option-button array: a QButtonGroup whose ids are the indices.
class OptionGroup : public QObject {
    Q_OBJECT
  public:
    explicit OptionGroup(QObject* parent);
    void Add(int index, QRadioButton* button);
    QRadioButton* Button(int index) const;
    QRadioButton* operator[](int index) const { return Button(index); }
    QList<int> Indices() const;
    int Selected() const;
    bool Select(int index);
    bool SelectAndClick(int index);
    // No option selected (no handler runs).
    void Clear();
    QButtonGroup* Group() const { return group_; }

  signals:
    void Click(int Index);

  private:
    QButtonGroup* group_;
};

inline bool Visible(const QWidget* control) { return !control->isHidden(); }
bool MoveFocus(QWidget* control);
void SelectAllOnFocus(QLineEdit* box);
void OnClick(QWidget* control, std::function<void()> handler);
void OnKeyDown(QWidget* control, std::function<void(int& KeyCode, int Shift)> handler);
void OnKeyPress(QWidget* control, std::function<void(int& KeyAscii)> handler);

Integer CheckValue(const QCheckBox* box);
void SetCheckValue(QCheckBox* box, int value);
// Writes the text (the check) and runs the control's handler in any case.
void WriteText(QLineEdit* box, const QString& text);
void WriteChecked(QCheckBox* box, bool checked);

int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
// Position and size of a control in its parent, in twips.
void PlaceTwips(QWidget* control, int left, int top, int width, int height);
// A hidden control keeps its place, so the others in its layout do not move.
void KeepPlaceWhenHidden(QWidget* control);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

// The window a control belongs to (nullptr when none).
Form* FormOf(QWidget* widget);

namespace Forms {

template <class T> T& Get()
{
    static_assert(std::is_base_of_v<Form, T>, "windows derive from kobrix::Form");
    if (Form* existing = detail::Find(typeid(T)))
        return static_cast<T&>(*existing);
    T* form = new T();
    detail::Register(typeid(T), form);
    detail::RunLoad(*form);
    return *form;
}

template <class T> bool IsLoaded() { return detail::Find(typeid(T)) != nullptr; }

template <class T> void Unload()
{
    if (Form* existing = detail::Find(typeid(T)))
        existing->Unload();
}

}  // namespace Forms

}  // namespace kobrix
