#pragma once
// Placing the controls of the check windows, in twips as they are designed.
class QWidget;

namespace kobrix {

class PictureBox;

// Position and size of a control in its parent, in twips.
void PlaceTwips(QWidget* control, int left, int top, int width, int height);

// A picture box that is drawn into before its window is first shown (the
// opening texts) takes its size at once instead of at the first show, so
// nothing drawn meanwhile is cut to its former size.
void SizeNow(PictureBox* box);

}  // namespace kobrix
