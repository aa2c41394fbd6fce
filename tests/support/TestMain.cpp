#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Files the program keeps in its current folder (Temp.tmp, Layers.ini,
    // Update.ini) land in a folder of the run's own, never in the tree.
    QTemporaryDir cwd;
    const QString saved = QDir::currentPath();
    if (cwd.isValid())
        QDir::setCurrent(cwd.path());
    const int rc = RUN_ALL_TESTS();
    QDir::setCurrent(saved);
    return rc;
}
