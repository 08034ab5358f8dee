#pragma once
// MAIN: the program's shell, the MDI parent window with the caption "KOBRIX".
// The MDI children (KOB, SAMPLING, ASDILUTOR) appear in its client area, and
// its menu bar shows the menus of the active child. It is built on first use,
// also when an MDI child is loaded, and lives until the program ends.
#include <QList>
#include <QMainWindow>

class QAction;
class QMdiArea;
class QPixmap;

class MAIN : public QMainWindow {
    Q_OBJECT
  public:
    // The one instance, built (and loaded) on first use.
    static MAIN& Instance();
    static bool IsLoaded();
    // Tests: deletes the instance without running any handler.
    static void Destroy();

    QMdiArea* MdiArea() const { return mdiArea_; }
    // Shows the shell (at its initial size on the first showing).
    void ShowModeless();
    // The program's picture (the window icon, the about box).
    static QPixmap ProgramPicture(int size);
    // The menu bar shows exactly these top-level menus and items.
    void ShowMenus(const QList<QAction*>& actions);

    ~MAIN() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    MAIN();
    void Form_Load();

    QMdiArea* mdiArea_ = nullptr;
    bool placed_ = false;
};
