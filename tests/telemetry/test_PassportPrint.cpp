// The passport printed on the system's printer: a job the printer did not
// finish is told as every print path tells it, and is not reported as done;
// only a whole document reaches the queue.

#include "support/MouseInput.h"
#include "support/PrintQueue.h"
#include "support/TestSupport.h"

#include "foundation/VexDialogs.h"
#include "telemetry/uPasspView.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

const testsupport::PrintQueue *const gQueue = testsupport::PrintQueue::Install();

TEST(PassportPrint, AJobThePrinterDidNotFinishIsToldAndNotReportedAsDone)
{
    if (gQueue->Name().isEmpty())
        GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
    TScriptedAnswerer answers;
    TfmPasspView *v = TfmPasspView::Instance();
    v->rv->setPlainText(QStringLiteral("ПАСПОРТ\nТрансформатор Т1 / 400"));
    EXPECT_TRUE(v->PrintPassport());
    EXPECT_TRUE(answers.Asked().empty());
    {
        // The printer cannot make the file it hands to the queue.
        QTemporaryDir dir;
        const testsupport::EnvVar tmp("TMPDIR", dir.filePath(QStringLiteral("no such folder")).toLocal8Bit());
        EXPECT_FALSE(v->PrintPassport());
    }
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Принтер не завершил печать")))
        << answers.LastAsked().Text.toStdString();
    EXPECT_TRUE(answers.LastAsked().Text.contains(gQueue->Name()));
    TfmPasspView::DestroyInstance();
}

TEST(PassportPrint, APrintTheTemporaryFolderCouldNotTakeIsToldAndWithRoomAgainReachesTheQueue)
{
    if (gQueue->Name().isEmpty())
        GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
    TScriptedAnswerer answers;
    TfmPasspView *v = TfmPasspView::Instance();
    v->rv->setPlainText(QStringLiteral("ПАСПОРТ\nТрансформатор Т1 / 400"));
    v->show();
    QApplication::processEvents();
    const auto print = [v] { testsupport::ClickAt(v->tbPrint1, v->tbPrint1->rect().center()); };
    const QStringList before = gQueue->Documents();
    {
        testsupport::FileSizeLimit full(1000);
        print();
    }
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(
        QStringLiteral("Печать на принтер \"%1\" не выполнена:\r\nПринтер не завершил печать")
            .arg(gQueue->Name())))
        << answers.LastAsked().Text.toStdString();
    EXPECT_EQ(gQueue->Documents(), before) << "no part of the document reached the queue";
    print();
    EXPECT_EQ(answers.Asked().size(), 1u);
    const QStringList documents = gQueue->Documents();
    ASSERT_EQ(documents.size(), before.size() + 1);
    QFile document(documents.last());
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QByteArray pdf = document.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    TfmPasspView::DestroyInstance();
}
