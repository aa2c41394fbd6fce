/*
 * Lets the user edit one long text in a modal window and holds it to PassportCommentLimit
 * characters. EditText puts a copy of the caller's string into the memo and writes it back only
 * after OK. Loading, each change in the memo and the save button all go through CheckLength, which
 * warns and cuts.
 */
#include "telemetry/uTextEdit.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "telemetry/Passport.h"
#include "telemetry/PassportToolButton.h"
#include "telemetry/uPasspView.h"

#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfmTextEdit::TfmTextEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTextEdit"));
    auto *l = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbSave = PassportToolButton(bar, "tbSave", "Сохранить и закрыть", QStyle::SP_DialogSaveButton);
    tbClose = PassportToolButton(bar, "tbClose", "Закрыть без изменений", QStyle::SP_DialogCancelButton);
    tbToPageWidth = PassportToolButton(bar, "tbToPageWidth", "По ширине страницы",
                                       QStyle::SP_ToolBarHorizontalExtensionButton);
    l->addWidget(bar);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    l->addWidget(Memo1, 1);
    connect(tbSave, &QToolButton::clicked, this, [this] {
        CheckLength();
        accept();
    });
    connect(tbClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(tbToPageWidth, &QToolButton::clicked, this, [this] {
        // The memo's frame and scroll bar and the dialog's margins are added back, so that the
        // viewport itself gets the page width plus the font's point size.
        resize(Memo1->font().pointSize() + TfmPasspView::Instance()->ClientPageWidth() +
                   (Memo1->width() - Memo1->viewport()->width()) + (width() - Memo1->width()),
               height());
    });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { CheckLength(); });
    // Typing goes to the text from the start.
    Memo1->setFocus(Qt::OtherFocusReason);
    resize(500, 300);
    TTempTmp(this).LoadBounds();
}

TfmTextEdit::~TfmTextEdit()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

bool TfmTextEdit::CheckLength()
{
    const QString t = Memo1->toPlainText();
    if (t.size() <= PassportCommentLimit)
        return false;
    MessageDlgAtMouse(
        QStringLiteral("Длина текста превышает 600 символов!\r\nИзвините,  но  текст  будет  усечен!"),
        mtWarning, {mbOK}, 0);
    // Setting the cut text would emit textChanged and enter this method again from within itself.
    const QSignalBlocker b(Memo1);
    Memo1->setPlainText(t.left(PassportCommentLimit));
    return true;
}

bool TfmTextEdit::EditText(const QString &caption, QString &text, QWidget *parent)
{
    TfmTextEdit f(parent);
    f.setWindowTitle(caption);
    {
        // The check of the loaded text is left to the explicit call below, outside the memo's
        // signal.
        const QSignalBlocker b(f.Memo1);
        f.Memo1->setPlainText(text);
    }
    f.CheckLength();
    if (ExecModal(&f) != mrOk)
        return false;
    // Reached only after OK: cancelling leaves the caller's text whole, even where the copy in the
    // memo was cut on loading.
    text = f.Memo1->toPlainText();
    return true;
}
