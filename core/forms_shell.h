#pragma once
// Internal to the forms layer and the shell MAIN: what MAIN reports to the
// layer. Windows never call these.
class QMdiSubWindow;

namespace kobrix::Forms::shell {

// Qt made this sub-window the active one (a click on it, the keyboard).
void SubWindowActivated(QMdiSubWindow* sub);

// The shell is being closed (its close box, or code): every MDI child is
// asked with vbFormMDIForm, then everything is unloaded and the program's
// event loop ends. False when a window refused.
bool CloseShell();

// MAIN is going away: the layer forgets its MDI state without handlers.
void ShellDestroyed();

}  // namespace kobrix::Forms::shell
