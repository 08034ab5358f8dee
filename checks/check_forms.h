#pragma once
// Placing the controls of the check windows, in twips as they are designed.
#include "core/forms.h"  // PlaceTwips

namespace kobrix {

class PictureBox;

// A picture box that is drawn into before its window is first shown (the
// opening texts) takes its size at once instead of at the first show, so
// nothing drawn meanwhile is cut to its former size.
void SizeNow(PictureBox* box);

}  // namespace kobrix
