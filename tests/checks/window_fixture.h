#pragma once
// The check-window tests: the check fixture with every window gone after
// each test, and a look at what a picture box shows.
#include <QImage>

#include "check_fixture.h"
#include "core/forms.h"
#include "core/forms_picture.h"

namespace kobrix::test {

class CheckWindowTest : public CheckTest {
  protected:
    void TearDown() override
    {
        Forms::DestroyAll();
        CheckTest::TearDown();
    }
    // Nothing but the background colour in the box.
    static bool Blank(const PictureBox* box)
    {
        const QImage& img = box->Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != img.pixel(0, 0))
                    return false;
        return true;
    }
};

}  // namespace kobrix::test
