/*
 * Shows the title lines of a passport as rows of labels and lets the user fill in the value fields
 * of one equipment. LoadTitle builds the lines from the common layout and puts the stored values
 * into them. A click selects a line or a value field, and EnterValue opens a cell editor over the
 * field. On leaving the editor its text goes through AcceptPropValue into the property's CurValue,
 * and Save writes the CurValues to the database. A label finds its property by its Tag, the key of
 * FPriborProperty. Whatever changes the selection must close the editor first, since the editor's
 * text goes to FSelField.
 */
#include "telemetry/uTitleEditTMA.h"

#include "foundation/CellEditors.h"
#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/vcl/FontMap.h"
#include "telemetry/PassportToolButton.h"
#include "telemetry/TmaLock.h"
#include "telemetry/uPasspView.h"

#include <QDate>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const char *const NotEnteredText = "<Не введено>";
const char *const DefaultTitle = "ПАСПОРТ ОБОРУДОВАНИЯ";
// A write that writing switched off would skip is a failure here.
void execWrite(TTuvakQuery &q)
{
    q.Execute();
    if (q.WriteSkipped())
        throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
}
} // namespace

TTitleRowPanel::TTitleRowPanel(int row, QWidget *parent) : QFrame(parent), FRow(row)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    // The number is the same colour with blue in the high byte: 15794175 is 0xF0FFFF, which is red
    // 0xFF, green 0xFF, blue 0xF0.
    p.setColor(QPalette::Window, QColor(0xff, 0xff, 0xf0)); // 15794175
    setPalette(p);
    setFont(QFont(QStringLiteral("Times New Roman"), 12));
    // A starting height only: addLine sets the font and the height anew from the font of the line.
    setFixedHeight(29);
}

void TTitleRowPanel::SetSelected(bool on)
{
    if (FSelected != on) {
        FSelected = on;
        update();
    }
}

void TTitleRowPanel::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    if (FSelected) {
        QPainter p(this);
        p.setPen(Qt::black);
        // A one pixel pen draws the right and bottom edges at x + width and y + height, so without
        // the adjustment both would fall outside the panel.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TTitleRowPanel::mousePressEvent(QMouseEvent *e)
{
    if (OnClick)
        OnClick();
    QFrame::mousePressEvent(e);
}

void TTitleRowPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    // The place of right-aligned and centred labels depends on the panel's width, so the line is
    // laid out again after each resize.
    if (OnResize)
        OnResize();
}

TTitleLabel::TTitleLabel(int row, int pos, QWidget *parent) : QLabel(parent), FRow(row), FPos(pos) {}

void TTitleLabel::SetSelected(bool on)
{
    if (FSelected != on) {
        FSelected = on;
        update();
    }
}

void TTitleLabel::paintEvent(QPaintEvent *e)
{
    QLabel::paintEvent(e);
    if (FSelected) {
        QPainter p(this);
        QStyleOptionFocusRect o;
        o.initFrom(this);
        // Styles draw a focus rectangle only for the keyboard's focus: the
        // selected field shows it whatever chose it.
        o.state |= QStyle::State_KeyboardFocusChange;
        o.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void TTitleLabel::mousePressEvent(QMouseEvent *e)
{
    // A value field keeps its press: passed on, the line under it would take
    // the selection back.
    if (OnClick) {
        e->accept();
        OnClick();
        return;
    }
    // With plain text QLabel leaves the press unaccepted, and it goes on to the panel below, which
    // selects the line.
    QLabel::mousePressEvent(e);
}

TfmTitleEditTMA::TfmTitleEditTMA(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTitleEditTMA"));
    setWindowTitle(QStringLiteral("Шапка паспорта"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    tbSave = PassportToolButton(bar, "tbSave", "Сохранить и закрыть", QStyle::SP_DialogSaveButton);
    tbClose = PassportToolButton(bar, "tbClose", "Закрыть без изменений", QStyle::SP_DialogCloseButton);
    tbToPageWidth = PassportToolButton(bar, "tbToPageWidth", "По ширине страницы", QStyle::SP_ArrowRight);
    tbText = PassportToolButton(bar, "tbText", "Ввести значение", QStyle::SP_FileDialogDetailedView);
    tbText->setEnabled(false);
    root->addWidget(bar);
    auto *area = new QWidget(this);
    FLines = new QVBoxLayout(area);
    FLines->setContentsMargins(0, 0, 0, 0);
    FLines->setSpacing(0);
    FLines->addStretch();
    root->addWidget(area, 1);
    Editors = new TCellEditors(area);
    // Takes the text of the editor being left into the selected field. False means the value was
    // refused or its property is not known; with no field selected there is nothing to take.
    Editors->OnExit = [this](QWidget *e) {
        if (!FSelField)
            return true;
        const PPriborProperty p = FPriborProperty.value(FSelField->Tag);
        if (!p || !AcceptPropValue(e, p))
            return false;
        // The placeholder is only shown: CurValue itself stays empty, and Save writes no row for
        // it. The new text changes the label's width, so the whole line is laid out again.
        FSelField->setText(p->CurValue.isEmpty() ? QString::fromUtf8(NotEnteredText) : p->CurValue);
        FSelField->adjustSize();
        layoutLine(FSelField->FRow);
        return true;
    };

    connect(tbText, &QToolButton::clicked, this, [this] { EnterValue(); });
    // Leaving the editor first brings its text into CurValue, where Save reads it. A refused value
    // stops the save.
    connect(tbSave, &QToolButton::clicked, this, [this] {
        if (ExitCell(true))
            Save();
    });
    // The open editor has to accept its text here too, or the dialog stays open. What was accepted
    // is not written to the database, which only Save does.
    connect(tbClose, &QToolButton::clicked, this, [this] {
        if (ExitCell(true))
            reject();
    });
    connect(tbToPageWidth, &QToolButton::clicked, this,
            [this] { resize(TfmPasspView::Instance()->ClientPageWidth(), height()); });

    // Every property that a title can carry (types 0 to 3).
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT ID_PRIB_PROP, NAME_PROP, TYPE_PROP, MIN_VALUE, MAX_VALUE, STEP, LIST "
                                "FROM PRIBOR_PROPERTY WHERE TYPE_PROP IN (0, 1, 2, 3)"));
    // If the query does not open, the map stays empty: the fields still appear, and EnterValue
    // answers with its message about a removed parameter.
    if (q.TuvakOpen())
        for (; !q.Eof(); q.Next()) {
            auto p = PriborPropertyFromRow(q, QStringLiteral("ID_PRIB_PROP"));
            FPriborProperty.insert(p->ID, p);
        }
    resize(TfmPasspView::Instance()->ClientPageWidth(), 300);
    TTempTmp(this).LoadBounds();
}

TfmTitleEditTMA::~TfmTitleEditTMA()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

void TfmTitleEditTMA::Execute(const QString &tma, const TPassportNames &names, QWidget *parent)
{
    TfmTitleEditTMA f(parent);
    // SetInfo has to come before LoadTitle, which uses the equipment's code and the names and runs
    // only once. The call from showEvent then finds the title already loaded.
    f.SetInfo(tma, names);
    f.LoadTitle();
    ExecModal(&f);
}

void TfmTitleEditTMA::SetInfo(const QString &tma, const TPassportNames &names)
{
    FTMA = tma;
    FNames = names;
}

void TfmTitleEditTMA::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    LoadTitle();
    for (int r = 0; r < FRows.size(); ++r)
        layoutLine(r);
}

// Appends an empty line and returns a reference into FRows, good only until the next line is
// added. The callbacks hold the row number by value, which stays right because lines are only ever
// appended.
TfmTitleEditTMA::TLine &TfmTitleEditTMA::addLine(const QFont &font, int alignment)
{
    const int row = int(FRows.size());
    auto *panel = new TTitleRowPanel(row, FLines->parentWidget());
    panel->setFont(font);
    // A font 19 pixels high gives a panel of 29. The labels stand 4 pixels from its top.
    panel->setFixedHeight(QFontMetrics(font).height() + 10);
    panel->OnClick = [this, row] { SelectRow(row); };
    panel->OnResize = [this, row] { layoutLine(row); };
    // The last item of the layout is the stretch: inserting before it keeps the lines in order and
    // pressed to the top.
    FLines->insertWidget(FLines->count() - 1, panel);
    FRows.append(TLine{panel, alignment, {}});
    return FRows.last();
}

// A label starts with kind -1, so its first real kind always gets through. Kinds above
// PassportTitleValueKind are value fields and carry the property's ID on top of it:
// PassportTitleValueKind + 7 gives Tag 7. For kind 0 the text is left alone, as addField has
// already set it.
void TfmTitleEditTMA::setKind(TTitleLabel *l, int kind)
{
    if (l->FKind == kind)
        return;
    l->FKind = kind;
    l->Tag = kind > PassportTitleValueKind ? kind - PassportTitleValueKind : 0;
    if (kind > PassportTitleValueKind)
        l->setText(QString::fromUtf8(NotEnteredText));
    else if (kind > 0)
        l->setText(TitleFieldText(kind, QString(), QString(), FNames));
}

void TfmTitleEditTMA::addField(int row, int pos, int kind, const QString &text)
{
    TLine &line = FRows[row];
    auto *l = new TTitleLabel(row, pos, line.Panel);
    l->setFont(line.Panel->font());
    if (kind == 0)
        l->setText(TitleFieldText(0, text, QString(), FNames));
    setKind(l, kind);
    // Only value fields take clicks themselves: the first click selects the field, and a click on
    // the selected one opens its editor.
    if (kind > PassportTitleValueKind)
        l->OnClick = [this, l] {
            if (l == FSelField)
                EnterValue();
            else
                SelectField(l);
        };
    l->adjustSize();
    l->move(0, 4);
    // A child added to a window already on screen stays hidden until it is shown, and LoadTitle
    // may run from showEvent.
    l->show();
    // A position outside the line is brought to its nearest end. The labels are then renumbered,
    // so that FPos stays equal to the index in Labels.
    const int at = qBound(0, pos, int(line.Labels.size()));
    line.Labels.insert(at, l);
    for (int i = 0; i < line.Labels.size(); ++i)
        line.Labels[i]->FPos = i;
}

void TfmTitleEditTMA::layoutLine(int row)
{
    // A panel has its resize callback before its line is in FRows, so a row not there yet is
    // passed over.
    if (row < 0 || row >= FRows.size())
        return;
    const TLine &line = FRows[row];
    int sum = 0;
    for (TTitleLabel *l : line.Labels)
        sum += l->width();
    const int client = line.Panel->width();
    // Alignment 1 is right, 2 is centre, anything else left. Labels of 100 and 60 in a panel of
    // 400 start at 240 when right-aligned and at 120 when centred. If the labels are wider than
    // the panel, x is negative in both cases and the start of the line is cut off.
    int x = line.Alignment == 1 ? client - sum : line.Alignment == 2 ? (client - sum) / 2 : 0;
    for (TTitleLabel *l : line.Labels) {
        l->move(x, 4);
        x += l->width();
    }
}

TTitleLabel *TfmTitleEditTMA::Field(int row, int pos) const
{
    if (row < 0 || row >= FRows.size() || pos < 0 || pos >= FRows[row].Labels.size())
        return nullptr;
    return FRows[row].Labels[pos];
}

void TfmTitleEditTMA::LoadTitle()
{
    if (FTitleLoaded)
        return;
    // Set before reading, so a query that fails is not tried again by a later show.
    FTitleLoaded = true;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NROW, NPOS, FONT_NAME, FONT_SIZE, FONT_STYLE, ALIGNMENT, KIND, TEXT "
                                "FROM PASSP_TITLE_FLD ORDER BY NROW, NPOS"));
    // Lines by their NROW; positions as stored, to find the value fields again.
    QMap<int, int> lineOf;
    QMap<QPair<int, int>, TTitleLabel *> fieldAt;
    if (q.TuvakOpen()) {
        for (; !q.Eof(); q.Next()) {
            const int nrow = q.FieldAsInteger(QStringLiteral("NROW")),
                      npos = q.FieldAsInteger(QStringLiteral("NPOS"));
            // The first record of an NROW gives the whole line its font and alignment; those of
            // its later records are not read. Rows are numbered as they come: NROW 1, 5 and 9
            // become rows 0, 1 and 2.
            if (!lineOf.contains(nrow)) {
                const QString name = q.FieldAsString(QStringLiteral("FONT_NAME")).trimmed();
                const int size = q.FieldAsInteger(QStringLiteral("FONT_SIZE")),
                          style = q.FieldAsInteger(QStringLiteral("FONT_STYLE")),
                          align = q.FieldAsInteger(QStringLiteral("ALIGNMENT"));
                QFont f(mapFontFamily(name.isEmpty() ? QStringLiteral("Times New Roman") : name),
                        size > 0 ? qMin(size, 200) : 12);
                // The style is a set of bits: 5, for example, is bold and underlined.
                f.setBold(style & 1);
                f.setItalic(style & 2);
                f.setUnderline(style & 4);
                f.setStrikeOut(style & 8);
                lineOf.insert(nrow, int(FRows.size()));
                addLine(f, align >= 0 && align <= 2 ? align : 0);
            }
            // A record with a negative position makes the line but no field, which is how an empty
            // line can stand in the title.
            if (npos < 0)
                continue;
            const int row = lineOf.value(nrow);
            addField(row, int(FRows[row].Labels.size()), q.FieldAsInteger(QStringLiteral("KIND")),
                     q.FieldAsString(QStringLiteral("TEXT")));
            fieldAt.insert({nrow, npos}, FRows[row].Labels.last());
        }
    }
    // With no layout at all the title is one centred line with the default heading.
    if (FRows.isEmpty()) {
        addLine(QFont(mapFontFamily(QStringLiteral("Times New Roman")), 12), 2);
        addField(0, 0, 0, QString::fromUtf8(DefaultTitle) + QLatin1Char(' '));
    }
    // The join finds the fields that show each value by their kind. A property shown in two fields
    // comes back twice, and both labels get the value.
    q.SetSQLText(
        QStringLiteral("SELECT V.ID_PROP, V.VALUE, F.NROW, F.NPOS FROM PASSP_TITLE_VAR V, PASSP_TITLE_FLD F "
                       "WHERE V.TMA = :TMA AND V.ID_PROP + %1 = F.KIND")
            .arg(PassportTitleValueKind));
    q.SetVariable(QStringLiteral("TMA"), FTMA);
    if (q.TuvakOpen())
        for (; !q.Eof(); q.Next()) {
            const PPriborProperty p = FPriborProperty.value(q.FieldAsInteger(QStringLiteral("ID_PROP")));
            if (!p)
                continue;
            p->CurValue = p->OldValue = q.FieldAsString(QStringLiteral("VALUE"));
            TTitleLabel *l = fieldAt.value(
                {q.FieldAsInteger(QStringLiteral("NROW")), q.FieldAsInteger(QStringLiteral("NPOS"))});
            // An empty value leaves the placeholder that setKind put there.
            if (l && !p->CurValue.isEmpty()) {
                l->setText(p->CurValue);
                l->adjustSize();
            }
        }
    for (int r = 0; r < FRows.size(); ++r)
        layoutLine(r);
    SelectRow(0);
}

bool TfmTitleEditTMA::ExitCell(bool withCheck)
{
    // Without the check the editors are just hidden and the text typed is dropped.
    if (!withCheck) {
        Editors->HideAll();
        return true;
    }
    return Editors->ExitVisible();
}

void TfmTitleEditTMA::SelectRow(int row)
{
    // The editor is left before anything else, while FSelField still names the field its text
    // belongs to. A refused value keeps the old selection.
    if (!ExitCell(true) || row < 0 || row >= FRows.size())
        return;
    if (FSelField)
        FSelField->SetSelected(false);
    FSelField = nullptr;
    if (FSelRowPanel)
        FSelRowPanel->SetSelected(false);
    FSelRowPanel = FRows[row].Panel;
    FSelRowPanel->SetSelected(true);
    tbText->setEnabled(false);
}

void TfmTitleEditTMA::SelectField(TTitleLabel *label)
{
    if (!label || label == FSelField || !ExitCell(true))
        return;
    if (FSelField)
        FSelField->SetSelected(false);
    // SelectRow clears the selected field, so it has to run before the new one is set.
    if (!FSelRowPanel || FSelRowPanel != FRows[label->FRow].Panel)
        SelectRow(label->FRow);
    FSelField = label;
    label->SetSelected(true);
    tbText->setEnabled(true);
}

QWidget *TfmTitleEditTMA::EnterValue()
{
    if (!FSelField)
        return nullptr;
    const PPriborProperty p = FPriborProperty.value(FSelField->Tag);
    if (!p) {
        MessageDlgAtMouse(QStringLiteral("Параметр был удалён из списка параметров"), mtError, {mbOK}, 0);
        return nullptr;
    }
    QRect r = FSelField->geometry();
    // An empty or short value still gets an editor at least eight letters wide.
    const int wide = FSelField->fontMetrics().horizontalAdvance(QStringLiteral("AAAAAAAA"));
    if (r.width() < wide)
        r.setWidth(wide);
    r.translate(0, -2);
    r.setWidth(r.width() + 16);
    QWidget *panel = FRows[FSelField->FRow].Panel;
    // The editor stands 1 pixel right of the rectangle and 2 wider: a field at
    // the right end of its line keeps it inside the line, where what is typed
    // can be seen.
    const int room = panel->width();
    r.setWidth(qMin(r.width(), room - 2));
    // In a panel of 400, a rectangle 106 wide at 340 moves to 291, and the editor covers 292 to
    // 400. At the greatest width, 398, both bounds are -1 and the editor fills the line.
    r.moveLeft(qBound(-1, r.left(), room - 3 - r.width()));
    // The rectangle is in the coordinates of the field's panel, so the editors have to be children
    // of that panel before one is placed.
    for (QWidget *e : Editors->All())
        if (e->parentWidget() != panel) {
            e->setParent(panel);
            e->hide();
        }
    FActiveEditor = ShowCellEditor(FTMA, p, Editors->ForTypes(), r, this);
    return FActiveEditor;
}

bool TfmTitleEditTMA::Save()
{
    // Checked before the transaction begins: the first value with a complaint stops the save with
    // nothing touched.
    for (const PPriborProperty &p : FPriborProperty)
        if (const QString why = PassportWidthText(p->Name, p->CurValue); !why.isEmpty()) {
            MessageDlgAtMouse(why, mtError, {mbOK}, 0);
            return false;
        }
    // Declared outside the try block, so that the error message can show the statement that was
    // being run.
    TTuvakQuery q;
    try {
        LockParameterRow(FTMA);
        q.SetSQLText(QStringLiteral("DELETE FROM PASSP_TITLE_VAR WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), FTMA);
        execWrite(q);
        q.SetSQLText(
            QStringLiteral("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES (:TMA, :ID, :V)"));
        for (const PPriborProperty &p : FPriborProperty) {
            // An empty value is stored as no row at all, so clearing a field amounts to the delete
            // above.
            if (p->CurValue.isEmpty())
                continue;
            q.SetVariable(QStringLiteral("TMA"), FTMA);
            q.SetVariable(QStringLiteral("ID"), p->ID);
            q.SetVariable(QStringLiteral("V"), p->CurValue);
            execWrite(q);
        }
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        // Brings back the rows deleted above, so a failed save leaves the stored values as they
        // were.
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Шапка паспорта не сохранена!"),
                         ExceptionText(e) + QStringLiteral("\r\n") + q.SQLText());
        return false;
    }
    // Only after the commit do the current values become the old ones.
    for (const PPriborProperty &p : FPriborProperty)
        p->OldValue = p->CurValue;
    return true;
}
