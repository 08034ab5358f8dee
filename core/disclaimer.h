#pragma once
// DISCLAIMER: the notice shown once at each start, a window without a caption
// holding one label; a click anywhere on it closes it, keys do not.
#include "core/forms.h"

class QLabel;

class DISCLAIMER : public kobrix::Form {
    Q_OBJECT
  public:
    DISCLAIMER();

    QLabel* Label1 = nullptr;

  public slots:
    void Label1_Click();

  protected:
    void Form_Load() override;
    void Form_Click() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void paintEvent(QPaintEvent* event) override;
};
