/*
 * Builds several small windows in code: the error box with its folding details, the number dialog,
 * the notice window and the colour dialog with a district panel. The modal ones share one path:
 * the form is filled and placed, a TDialogQuestion describes the same content as plain data, and
 * ExecQuestion runs both and returns the modal result. Where an answer can come from an answerer
 * without touching the form, its text is applied afterwards through the same controls or methods a
 * user would reach. The notice window is not modal; it lives as long as the record that owns it.
 */
#include "foundation/ErrorOra.h"

#include "foundation/MySpinEdit.h"
#include "platform/core/Geometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace
{

const QString kDopCollapsed = QStringLiteral("Дополнительно  >>");
const QString kDopExpanded = QStringLiteral("Дополнительно  <<");

// The pair has to go first: "a\r\nb" becomes "a\nb", while replacing single returns first would
// make "a\n\nb" and show an empty line.
QString linesOf(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Custom messages have no standard picture and get a null icon; the notice window uses the same
// mapping.
QIcon typeIcon(TMsgDlgType type)
{
    QStyle *style = QApplication::style();
    switch (type) {
    case mtWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case mtError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case mtInformation:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case mtConfirmation:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case mtCustom:
        break;
    }
    return QIcon();
}

// Base is the background of a text edit, so the read-only memo looks like a part of its panel.
void panelColoured(QPlainTextEdit *memo, QWidget *panel)
{
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Base, panel->palette().color(QPalette::Window));
    memo->setPalette(pal);
}

} // namespace

// ---------------------------------------------------------------- TErrorOraForm

TErrorOraForm::TErrorOraForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ErrorOraForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("HelpContext", 62900);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->setSizeConstraint(QLayout::SetFixedSize); // sizes itself to its contents

    pnFirst = new QFrame(this);
    pnFirst->setObjectName(QStringLiteral("pnFirst"));
    pnFirst->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnFirst->setFixedSize(420, 110);
    auto *firstLayout = new QVBoxLayout(pnFirst);
    firstLayout->setContentsMargins(2, 2, 2, 2);
    mmFirst = new QPlainTextEdit(pnFirst);
    mmFirst->setObjectName(QStringLiteral("mmFirst"));
    mmFirst->setReadOnly(true);
    mmFirst->setFrameStyle(QFrame::NoFrame);
    mmFirst->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelColoured(mmFirst, pnFirst);
    firstLayout->addWidget(mmFirst);

    pnButton = new QFrame(this);
    pnButton->setObjectName(QStringLiteral("pnButton"));
    auto *buttons = new QHBoxLayout(pnButton);
    btOk = new QPushButton(QStringLiteral("OK"), pnButton);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btDop = new QPushButton(kDopCollapsed, pnButton);
    btDop->setObjectName(QStringLiteral("btDop"));
    buttons->addWidget(btOk);
    buttons->addStretch(1);
    buttons->addWidget(btDop);

    layout->addWidget(pnFirst);
    layout->addWidget(pnButton);

    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btDop, &QPushButton::clicked, this, [this] { btDopClick(); });
}

TErrorOraForm::~TErrorOraForm() = default;

QString TErrorOraForm::FirstMessage() const
{
    return mmFirst->toPlainText();
}

void TErrorOraForm::SetFirstMessage(const QString &text)
{
    mmFirst->setPlainText(linesOf(text));
}

// pnLast is also the state: null means collapsed. Expanding builds the panel from FLastMessage as
// it is at that moment, so a later SetLastMessage does not change a panel already open; collapsing
// destroys it.
void TErrorOraForm::btDopClick()
{
    if (!pnLast) {
        btDop->setText(kDopExpanded);
        pnLast = new QFrame(this);
        pnLast->setObjectName(QStringLiteral("pnLast"));
        pnLast->setFrameStyle(pnFirst->frameStyle());
        pnLast->setFixedSize(pnFirst->size());
        auto *l = new QVBoxLayout(pnLast);
        l->setContentsMargins(2, 2, 2, 2);
        auto *memo = new QPlainTextEdit(pnLast);
        memo->setObjectName(QStringLiteral("mmLast"));
        memo->setReadOnly(true);
        memo->setFrameStyle(QFrame::NoFrame);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        panelColoured(memo, pnLast);
        memo->setPlainText(linesOf(FLastMessage));
        l->addWidget(memo);
        layout()->addWidget(pnLast);
        // A layout gives hidden widgets no room, so the panel is shown before the sizes are worked
        // out below.
        pnLast->show();
    } else {
        btDop->setText(kDopCollapsed);
        layout()->removeWidget(pnLast);
        // The panel is deleted at the end of this block, before the layout is activated. Its
        // destructor also takes it off the dialog's child list, so the dialog does not delete it
        // again.
        std::unique_ptr<QFrame> old(pnLast);
        pnLast = nullptr;
    }
    layout()->activate();
    adjustSize();
}

void TErrorOraForm::FormActivate()
{
    MoveFormToMouse(this);
    FitFormToScreens(this);
}

// Runs at each show, hence after any position a caller has set beforehand.
void TErrorOraForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Form and question carry the same texts, and ExecQuestion gets both. The form lives on the stack,
// so nothing may keep a pointer to it after the return.
void MessageDlgDetails(const QString &msg, const QString &details, TMsgDlgType dlgType)
{
    TErrorOraForm form(QApplication::activeWindow());
    form.setWindowTitle(MsgDlgCaption(dlgType));
    form.setWindowIcon(typeIcon(dlgType));
    form.btDop->setVisible(!details.isEmpty());
    form.SetFirstMessage(msg);
    form.SetLastMessage(details);
    // The size must be settled before centring, as hiding the details button can change it. On a
    // screen 1920 wide starting at 0, a form 420 wide gets x = (1920 - 420) / 2 = 750.
    form.adjustSize();
    const QRect screen = MonitorRects().value(0);
    form.move(screen.x() + (screen.width() - form.width()) / 2,
              screen.y() + (screen.height() - form.height()) / 2);

    TDialogQuestion q;
    q.Kind = dkDetails;
    q.Caption = form.windowTitle();
    q.Text = msg;
    q.Details = details;
    q.DlgType = dlgType;
    q.Buttons = mbOK;
    q.HelpCtx = 62900;
    ExecQuestion(&form, q);
}

void ShowErrorDetails(const QString &msg, const QString &details)
{
    MessageDlgDetails(msg, details, mtError);
}

// ---------------------------------------------------------------- InputNumber

int InputNumber(const QString &caption, const QString &prompt, int value, int minValue, int maxValue,
                int increment)
{
    // value is this function's own copy. The query changes it only on OK, so after a cancel the
    // number passed in comes back.
    InputNumberQuery(caption, prompt, value, minValue, maxValue, increment);
    return value;
}

// Writes value only when the dialog ends with mrOk; on each other result it returns false and
// leaves the caller's number alone.
bool InputNumberQuery(const QString &caption, const QString &prompt, int &value, int minValue, int maxValue,
                      int increment)
{
    QDialog form(QApplication::activeWindow());
    form.setObjectName(QStringLiteral("InputNumberForm"));
    form.setWindowTitle(caption);
    form.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Dialog units of the form's font.
    const QFontMetrics fm(form.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds
    // it. An advance of 390 gives 15, then 16 / 2 = 8 for a true average of 7.5.
    const int avgWidth = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    const int charHeight = fm.height();
    // Horizontal units are quarters of the average letter width, vertical ones eighths of the
    // letter height. With a width of 7 and a height of 16, the form's 180 by 63 units become 315
    // by 126 pixels.
    auto hx = [&](int units) { return MulDiv(units, avgWidth, 4); };
    auto vy = [&](int units) { return MulDiv(units, charHeight, 8); };

    form.setFixedSize(hx(180), vy(63));
    auto *label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->move(hx(8), vy(8));
    label->adjustSize();

    auto *edit = new TMyFloatSpinEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setGeometry(label->x(), vy(19), hx(164), edit->sizeHint().height());
    edit->SetMinValue(minValue);
    edit->SetMaxValue(maxValue);
    edit->SetIncrement(increment);
    edit->SetValue(value);

    auto *ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setGeometry(hx(38), vy(41), hx(50), vy(14));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), &form);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(hx(92), vy(41), hx(50), vy(14));
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });

    const QRect screen = MonitorRects().value(0);
    form.move(screen.x() + (screen.width() - form.width()) / 2,
              screen.y() + (screen.height() - form.height()) / 2);
    edit->setFocus();

    TDialogQuestion q;
    q.Kind = dkInputNumber;
    q.Caption = caption;
    q.Text = prompt;
    q.Details = QString::number(value);
    q.Buttons = mbOKCancel;
    TDialogAnswer answer;
    const TModalResult mr = ExecQuestion(&form, q, &answer);
    if (mr != mrOk)
        return false;
    // An answer given without using the form is put into the edit as if typed, so it passes
    // through the same RefreshValue and rounding. A null text means no number was given, and the
    // edit keeps what it holds.
    if (CurrentDialogAnswerer() && !answer.OnDialog && !answer.Text.isNull())
        edit->setText(answer.Text);
    edit->RefreshValue();
    // Halves away from zero.
    value = int(std::lround(edit->Value()));
    return true;
}

// ---------------------------------------------------------------- notice window

namespace
{

// A top-level window without a parent that paints its icon and text itself. No Qt parent deletes
// it; the unique_ptr in TInfoWindowRec does.
class TInfoWindow : public QWidget
{
public:
    TInfoWindow(const QString &title, const QString &text, TInfoIcon icon, int indent)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), FText(text),
          FIcon(icon), FIndent(indent)
    {
        setObjectName(QStringLiteral("InfoWindow"));
        setWindowTitle(title);
        // The notice must not take the focus from the window the user is working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    const QString &Text() const { return FText; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
        const QIcon icon = iconOf(FIcon);
        if (!icon.isNull())
            icon.paint(&p, QRect(4, 4, 32, 32));
        p.setPen(palette().color(QPalette::ToolTipText));
        // drawText wants the baseline, so the font's ascent is added to put the top of the text at
        // 12.
        p.drawText(FIndent, 12 + fontMetrics().ascent(), FText);
    }

private:
    static QIcon iconOf(TInfoIcon icon)
    {
        switch (icon) {
        case iiNone:
            return QIcon();
        case iiInformation:
            return typeIcon(mtInformation);
        case iiWarning:
            return typeIcon(mtWarning);
        case iiError:
            return typeIcon(mtError);
        case iiQuestion:
            return typeIcon(mtConfirmation);
        }
        return QIcon();
    }

    QString FText;
    TInfoIcon FIcon;
    int FIndent;
};

} // namespace

// Wnd is tested because a record can exist without a window. The window itself is destroyed right
// after this body, with the member.
TInfoWindowRec::~TInfoWindowRec()
{
    if (Wnd)
        Wnd->hide();
}

// The caller owns the window through the returned record and has to keep it: dropping the result
// closes the notice at once.
PInfoWindowRec CreateInfoWindow(const QString &title, const QString &text, TInfoIcon icon)
{
    // With an icon the text starts at 40: 4 pixels of margin, 32 of icon and 4 of gap.
    const int indent = icon != iiNone ? 40 : 8;
    const int n = int(std::max(title.size(), text.size()));
    // The font's average character width; wider when the text's own letters
    // are wider on average (Cyrillic), so the text is never cut off.
    const QFontMetrics fm(QApplication::font());
    int w = fm.averageCharWidth();
    // Rounds the average up: 10 letters with an advance of 85 give (85 + 9) / 10 = 9, and 10 * 9 =
    // 90 covers them. The test for empty text also avoids a division by zero.
    if (!text.isEmpty())
        w = std::max(w, (fm.horizontalAdvance(text) + int(text.size()) - 1) / int(text.size()));
    // The first monitor rectangle is only the fallback for when Qt reports no primary screen.
    QRect screen = MonitorRects().value(0);
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->geometry();

    auto rec = std::make_unique<TInfoWindowRec>();
    rec->Wnd = std::make_unique<TInfoWindow>(title, text, icon, indent);
    const int left = screen.x() + (screen.width() - int(text.size()) * w - indent - 8) / 2;
    // 32 is half the window's height of 64, which centres it vertically: on a screen 1080 high
    // starting at 0, top is 508.
    const int top = screen.y() + screen.height() / 2 - 32;
    rec->WindowRect = QRect(left, top, n * w + indent + 8, 64);
    rec->Wnd->setGeometry(rec->WindowRect);
    rec->Wnd->show();
    // The caller may go straight into long work without returning to the event loop, so the window
    // gets its chance to paint here. Other waiting events are handled too, so slots of the program
    // can run inside this call.
    QCoreApplication::processEvents();
    return rec;
}

PInfoWindowRec ShowWaitWindow(const QString &text)
{
    return CreateInfoWindow(QStringLiteral("*** ОЖИДАЙТЕ! ***"), text, iiInformation);
}

// Takes the record by value, so the caller has to move it in and is left with a null pointer. A
// null record is accepted.
void CloseWaitWindow(PInfoWindowRec rec)
{
    rec.reset();
}

// ---------------------------------------------------------------- TMapColorDialog

namespace
{

// A label that reports left clicks through a callback; other buttons do nothing.
class TDistrictPanel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

// The grid of basic colours of the dialog: its first colour-well child.
QWidget *basicColorGrid(QColorDialog *dlg)
{
    // The class is internal to Qt, so it can only be recognised by name; contains also matches a
    // name with a namespace in front. When nothing matches, Execute leaves the panel at its
    // default place.
    for (QWidget *w : dlg->findChildren<QWidget *>()) {
        const QByteArray cls = w->metaObject()->className();
        if (cls.contains("QColorWell") || cls.contains("QWellArray"))
            return w;
    }
    return nullptr;
}

} // namespace

TMapColorDialog::TMapColorDialog(QObject *owner) : QObject(owner) {}

TMapColorDialog::~TMapColorDialog() = default;

// Does nothing unless Execute is running, because only then is there a panel. FColor is kept, so
// the last ordinary colour remains beside the district flag.
void TMapColorDialog::SelectDistrict()
{
    if (!FColorPanel)
        return;
    FColorPanel->setFocus();
    FColorPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    FColorPanel->setLineWidth(2);
    FDistrictColor = true;
}

// Unlike SelectDistrict this works without a panel too; only the change of frame is skipped.
void TMapColorDialog::SelectOrdinary(const QColor &c)
{
    FColor = fromQColor(c);
    FDistrictColor = false;
    if (FColorPanel) {
        FColorPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        FColorPanel->setLineWidth(1);
    }
}

// FColor and FDistrictColor change with each choice while the dialog is open, not at OK, so a
// caller has to check the result before using them.
bool TMapColorDialog::Execute()
{
    auto *ownerWidget = qobject_cast<QWidget *>(parent());
    QColorDialog dlg(ownerWidget ? ownerWidget : QApplication::activeWindow());
    // The panel is a child widget placed by the colour grid, which only Qt's own dialog has among
    // its children.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setCurrentColor(toQColor(FColor));
    FDialog = &dlg;

    auto *panel = new TDistrictPanel(QStringLiteral("Район"), &dlg);
    panel->setObjectName(QStringLiteral("ColorPanel"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFocusPolicy(Qt::ClickFocus);
    panel->setFixedSize(46, 18);
    panel->OnClick = [this] { SelectDistrict(); };
    FColorPanel = panel;
    // The grid's position is read below, so the dialog has to be polished and laid out first.
    dlg.ensurePolished();
    dlg.adjustSize();
    if (QWidget *grid = basicColorGrid(&dlg)) {
        const QRect g(grid->mapTo(&dlg, QPoint(0, 0)), grid->size());
        // Places the panel from the grid's size, as 8 columns and quarters of its height. A grid
        // of 224 by 144 at (10, 30) gives x = 10 + 28 * 6 - 6 = 172 and y = 30 + 144 - 36 + 8 =
        // 146.
        panel->move(g.x() + (g.width() / 8) * 6 - 6, g.y() + g.height() - g.height() / 4 + 8);
    }
    panel->raise();
    panel->show();
    // Marks the panel when the district colour was already set before the dialog opened.
    if (FDistrictColor)
        SelectDistrict();
    // Connected only after setCurrentColor above: that call's own signal would otherwise reach
    // SelectOrdinary and clear the district flag.
    connect(&dlg, &QColorDialog::currentColorChanged, this, [this](const QColor &c) { SelectOrdinary(c); });

    TDialogQuestion q;
    q.Kind = dkColor;
    q.Caption = dlg.windowTitle();
    q.Details = ColorToString(FColor);
    TDialogAnswer answer;
    const TModalResult mr = ExecQuestion(&dlg, q, &answer);
    // Applies an answer given without the form. The panel's caption selects the district, other
    // text is read as a colour, and text that does not parse leaves the choice as it was.
    if (CurrentDialogAnswerer() && !answer.OnDialog && mr == mrOk) {
        TColor c;
        if (answer.Text == QStringLiteral("Район"))
            SelectDistrict();
        else if (!answer.Text.isEmpty() && StringToColor(answer.Text, c))
            SelectOrdinary(toQColor(c));
    }
    // From here on SelectDistrict does nothing again, and Dialog and ColorPanel return null.
    FColorPanel.clear();
    FDialog.clear();
    return mr == mrOk;
}
