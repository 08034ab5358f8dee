// The program's Qt platform: the file dialog it builds for a request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTest>

#include "core/qt_platform.h"
#include "support/files.h"
#include "support/wait.h"

namespace kobrix::test {
namespace {

// The names the dialog's list shows once its folder has been read (the
// folder is read in the background).
QStringList ListedNames(QFileDialog& dialog, int expected)
{
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList names;
    (void)QTest::qWaitFor([&] {
        const QModelIndex root = view->rootIndex();
        names.clear();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        return names.size() >= expected;
    }, kFailWaitMs);
    names.sort();
    return names;
}

TEST(QtPlatform, TheFileDialogMatchesItsFilterInEitherLetterCase)
{
    TempFolder folder;
    for (const char* name : {"run.fix", "RUN2.FIX", "Run.Syn", "run.mth"}) {
        QFile f(folder.File(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileDialogRequest r;
    r.Action = 1;
    r.Flags = cdlOFNFileMustExist;
    r.InitDir = folder.Path();
    r.DefaultExt = QStringLiteral("FIX;*.SYN");
    r.Filter = QStringLiteral("Selected Files (*.FIX;*.SYN)|*.FIX;*.SYN|All files (*.*)|*.*");
    QFileDialog dialog;
    QtPlatform::SetUpFileDialog(dialog, r);
    dialog.show();
    EXPECT_EQ(ListedNames(dialog, 3), (QStringList{"RUN2.FIX", "Run.Syn", "run.fix"}));
    dialog.selectNameFilter(dialog.nameFilters().value(1));
    EXPECT_EQ(ListedNames(dialog, 4), (QStringList{"RUN2.FIX", "Run.Syn", "run.fix", "run.mth"}));
}

}  // namespace
}  // namespace kobrix::test
