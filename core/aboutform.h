#pragma once
// ABOUTFORM: the about box, "About KOBRIX", with the program's version. A
// click on the box, its picture, the version or one of the first nine labels
// closes it; a click on the last label (the address for problem reports)
// does nothing.
#include "core/forms.h"

class QFrame;
class QLabel;

class ABOUTFORM : public kobrix::Form {
    Q_OBJECT
  public:
    ABOUTFORM();

    QLabel* Picture1 = nullptr;
    QLabel* Version_Label = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;

    // "Version " major "." minor "." revision.
    static QString VersionText(int major, int minor, int revision);

  public slots:
    void Picture1_Click();
    void Version_Label_Click();
    void Label1_Click();
    void Label2_Click();
    void Label3_Click();
    void Label4_Click();
    void Label5_Click();
    void Label6_Click();
    void Label7_Click();
    void Label8_Click();
    void Label9_Click();

  protected:
    void Form_Load() override;
    void Form_Click() override;
};
