// Loading a parameter into the property frame: the lookup lists, the codes
// the combos show, every table of the parameter read into its page, and
// the lists that follow a change of a combo.

#include "telemetry/PropTma.h"

#include "foundation/ErrorOra.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "telemetry/CheckTree.h"
#include "telemetry/uExtCheckTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

// Fills the frame in two stages. RefreshCB loads the lookup lists and creates the two check trees;
// SMPropertyClick then loads one parameter, clearing the pages, settling its type, choosing the
// pages to show and reading its rows through loadSatellites, loadMain, loadByType and
// refreshKindPages. The lists should be filled first, because SelectCode looks a stored code up
// among the combo's items and CodeOf reads it back. FTMA, TypeTMA and ObjConnect carry the current
// parameter between the methods, and later steps read fields that earlier ones have filled, so the
// order of the calls matters.
const char *const SignalMissingText = "Сигнал отсутствует в MAIN!";

namespace
{

// A column that the result lacks and a NULL both come back as an empty string, so a caller can
// name a column that some databases do not have.
QString fieldText(const TOracleQuery &q, const QString &name)
{
    const int i = q.FieldIndex(name);
    return i < 0 || q.Field(i).IsNull() ? QString() : q.Field(i).AsString();
}

// "code=name" lists keep the code as item data and show the name.
void fillCodes(QComboBox *Combo, TOracleQuery &Q, const QString &Code, const QString &Name)
{
    // Reads from the current row to the end, so the query must already be open and is used up
    // afterwards.
    while (!Q.Eof()) {
        Combo->addItem(fieldText(Q, Name), Q.Field(Code).Value());
        Q.Next();
    }
    // Qt selects the first item added to an empty combo by itself; resetting the index keeps that
    // row from looking like a stored choice.
    Combo->setCurrentIndex(-1);
}

// A NULL or absent column gives empty text and not "0", so an unset limit stays distinguishable
// from a limit of zero. loadMain relies on this when it checks whether the scale can be computed.
QString numberText(const TOracleQuery &q, const QString &name)
{
    const int i = q.FieldIndex(name);
    if (i < 0 || q.Field(i).IsNull())
        return QString();
    return FloatToStrNoExp(q.Field(i).AsFloat());
}

} // namespace

namespace
{
// The code a combo was set to, kept while the list has no item for it.
const char *const StoredCodeProp = "storedCode";
} // namespace

// Codes are compared as text, so an integer 0 passed by a caller matches item data that holds 0 in
// another type; the first match wins. A null code deselects. Take code 17 with no such item: the
// index becomes -1, 17 goes into the property and "17" into the placeholder, and CodeOf later
// returns 17.
void TTMAProp::SelectCode(QComboBox *Combo, const QVariant &Code)
{
    int found = -1;
    if (!Code.isNull())
        for (int i = 0; i < Combo->count(); ++i)
            if (Combo->itemData(i).toString() == Code.toString()) {
                found = i;
                break;
            }
    Combo->setCurrentIndex(found);
    // A stored code without its lookup row is shown as it is and saved back
    // unchanged, not turned into "none".
    const bool orphan = found < 0 && !Code.isNull();
    // The property and placeholder are touched just when there is a code to keep or an earlier one
    // to drop, so a combo that never held such a code retains its own placeholder. Setting an
    // invalid QVariant removes the dynamic property.
    if (orphan || Combo->property(StoredCodeProp).isValid()) {
        Combo->setProperty(StoredCodeProp, orphan ? Code : QVariant());
        Combo->setPlaceholderText(orphan ? Code.toString() : QString());
    }
}

// A selected item wins over a kept code, so a user's choice replaces the orphan although the
// property is still set. With neither, the result is a null string variant, whose toInt() gives 0;
// callers for which 0 matters have to test isNull() first.
QVariant TTMAProp::CodeOf(const QComboBox *Combo)
{
    if (Combo->currentIndex() >= 0)
        return Combo->currentData();
    const QVariant kept = Combo->property(StoredCodeProp);
    return kept.isValid() && !kept.isNull() ? kept : QVariant(QMetaType(QMetaType::QString));
}

// SMPropertyClick runs this on each load, so whatever was put into these members since is
// overwritten with the common sets.
void TTMAProp::SetSetStack()
{
    const TFormulaCharSets &f = FormulaCharSets();
    Figures = f.Figures;
    Letters = f.Letters;
    Operation = f.Operation;
    LogicOp = f.LogicOp;
    LogicC = f.LogicC;
    AdOp = f.AdOp;
    Brackets = f.Brackets;
    OthersSymbol = f.OthersSymbol;
    AllSymbol = f.AllSymbol;
    AllSymbolNoIF = f.AllSymbolNoIF;
}

// The cast is unchecked: Q has to be a TTuvakQuery object, whatever the parameter type suggests.
// True means the query opened, not that it has rows, which is why callers test Eof() as well.
bool TTMAProp::open(TOracleQuery &Q)
{
    auto *t = static_cast<TTuvakQuery *>(&Q);
    return t->TuvakOpen();
}

// The trees are created once and parented to their pages, which must already have a layout; later
// calls just refill the combos. Refilling drops the current selections, so a parameter has to be
// loaded after this and not before.
void TTMAProp::RefreshCB()
{
    if (!PCP) {
        PCP = new TFCheckTree(TSControllCP);
        TSControllCP->layout()->addWidget(PCP);
    }
    if (!PGAC) {
        PGAC = new TfrExtCheckTree(tsGenAlarmContent);
        tsGenAlarmContent->layout()->addWidget(PGAC);
    }
    // The combos are cleared before the query is opened, so a failed query leaves them empty and
    // not with outdated rows.
    auto fill = [](const QList<QComboBox *> &combos, const QString &sql, const QString &code,
                   const QString &name) {
        for (QComboBox *c : combos)
            c->clear();
        TTuvakQuery q;
        q.SetSQLText(sql);
        if (!q.TuvakOpen())
            return;
        for (QComboBox *c : combos) {
            // fillCodes reads the query to its end, so it is executed again for each combo;
            // without this the second combo of a pair would stay empty.
            q.Execute();
            fillCodes(c, q, code, name);
        }
    };
    fill({CBObject, CBCP}, QStringLiteral("SELECT CP, NAME FROM NAME_CP ORDER BY NAME"), QStringLiteral("CP"),
         QStringLiteral("NAME"));
    fill({CBFormHard, CBFormInd}, QStringLiteral("SELECT ID, CMNT FROM FORMULATMA ORDER BY ID"),
         QStringLiteral("ID"), QStringLiteral("CMNT"));
    // The formula combos of the retransmission groups share one list, so they are gathered and
    // filled by the same query.
    QList<QComboBox *> retr;
    for (auto &t : Retr)
        retr << t.CBFormRetr;
    fill(retr, QStringLiteral("SELECT ID, CMNT FROM FORMULAPMZ ORDER BY ID"), QStringLiteral("ID"),
         QStringLiteral("CMNT"));
    fill({CBKind}, QStringLiteral("SELECT KIND, NAME FROM NAME_KND ORDER BY NAME"), QStringLiteral("KIND"),
         QStringLiteral("NAME"));
    // Negative codes are left out of the choice. A parameter that already stores one still keeps
    // it, since SelectCode treats it as a code without an item.
    fill({CBOn, CBOff}, QStringLiteral("SELECT CODE_, NAME_ FROM ALARM WHERE CODE_ >= 0 ORDER BY CODE_"),
         QStringLiteral("CODE_"), QStringLiteral("NAME_"));
    cbColor->clear();
    // Filled by hand and not through fillCodes because each item also carries a colour swatch as
    // its icon.
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT CODE_, VALUE_, NAME_ FROM COLORS ORDER BY CODE_"));
    if (q.TuvakOpen())
        for (; !q.Eof(); q.Next()) {
            QPixmap swatch(8, 12);
            const int bgr = q.FieldAsInteger(QStringLiteral("VALUE_"));
            // VALUE_ holds red in the lowest byte, then green, then blue: 255 paints red, 65280
            // green and 16711680 blue. Passing the number to QColor directly would swap red and
            // blue.
            swatch.fill(QColor(bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255));
            cbColor->addItem(QIcon(swatch), fieldText(q, QStringLiteral("NAME_")), q.Field(QStringLiteral("CODE_")).Value());
        }
    cbColor->setCurrentIndex(-1);
}

// Walks the child widgets by class, so a line edit, combo or check box added to the form is
// cleared without a change here. Widgets of other classes need their own line below. The loaders
// depend on this: where a table has no row for the parameter, they mostly leave the field as it
// was cleared.
void TTMAProp::clearPages()
{
    // "Сохранить для ввода" keeps the retransmission groups for the next one.
    QSet<QWidget *> keep{CBSave};
    // CBSave itself is in the set from the start, otherwise the check box loop would untick it and
    // the option would work for one load only.
    if (CBSave->isChecked()) {
        keep << EMinRetr << EMaxRetr;
        for (const TRetrGroup &t : Retr)
            keep << t.eRetr << t.EHardMinRetr << t.EHardMaxRetr << t.CBFormRetr << t.cbRetr << t.CBCountRetr
                 << t.SELengthRetr;
    }
    // Spin boxes and editable combos contain a line edit of their own, which findChildren also
    // returns. Those are skipped, as their text belongs to the outer widget and is reset through
    // it.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!keep.contains(e) && !qobject_cast<QAbstractSpinBox *>(e->parentWidget()) &&
            !qobject_cast<QComboBox *>(e->parentWidget()))
            e->clear();
    // Passing a null code also drops a stored code without an item; setting the index alone would
    // let CodeOf return the previous parameter's code for this one. cbNormSchema is left out
    // because loadByType rebuilds its list.
    for (QComboBox *c : findChildren<QComboBox *>())
        if (c != cbNormSchema && !keep.contains(c))
            SelectCode(c, QVariant());
    for (QCheckBox *c : findChildren<QCheckBox *>())
        if (!keep.contains(c))
            c->setChecked(false);
    for (const TRetrGroup &t : Retr)
        if (!keep.contains(t.SELengthRetr))
            t.SELengthRetr->setValue(0);
    seNBus->setValue(0);
    seNP->setValue(0);
    Memo1->clear();
    clbGroup->clear();
    BalansList->clear();
    E_Formula->clear();
    FHintNames.clear();
    M_Comment->clear();
    OffLinkList->clear();
    OnLinkList->clear();
    LShema->clear();
    LQuality->clear();
    LQuality->hide();
    LVid->hide();
    LTech->hide();
    sbResetQuality->setEnabled(false);
    CBConnect->clear();
    // The zero interval in the two fields and Day_Time go together; loadMain replaces the three of
    // them just when REAL_INTERVAL can be decoded.
    ME_Time_Interval->setText(QStringLiteral("00:00:00"));
    ME_Day_Interval->setText(QStringLiteral("00"));
    Day_Time = 0;
    for (QToolButton *b : {PlayBtn1, StopBtn1, RecordBtn1, PlayBtn2, StopBtn2, RecordBtn2})
        b->hide();
    Panel16->hide();
}

// Loads one parameter from start to end. An empty TMA returns before anything is touched, leaving
// the frame as it is. A TMA without a MAIN row ends with cleared pages, its code in ETMA and an
// error message, and the later steps, snapshotProps among them, do not run.
void TTMAProp::SMPropertyClick(const QString &TMA, int TabNum)
{
    if (TMA.isEmpty())
        return;
    FTMA = TMA;
    // The kind is not known yet, so this is a first type taken with -1; it is worked out again
    // once KIND has been read, and stays in force if that query cannot be opened.
    TypeTMA = TypeOfTMA(TMA, -1);
    SetSetStack();
    // A parameter that cannot be loaded leaves nothing of the previous one.
    clearPages();
    Tab_Num = TabNum;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT KIND FROM MAIN WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    if (q.TuvakOpen()) {
        if (q.Eof()) {
            ETMA->setText(TMA);
            ShowErrorDetails(QString::fromUtf8(SignalMissingText), q.SQLText());
            return;
        }
        vKind = q.FieldAsInteger(QStringLiteral("KIND"));
        TypeTMA = TypeOfTMA(TMA, vKind);
    }
    layoutScale();

    const TTypeTMA t = TypeTMA;
    auto show = [this](QWidget *page, bool on) { showPage(page, on); };
    {
        // The passport page depends on data and not on the type: it is shown when PRIBOR_SUB_KIND
        // has at least one row for this kind.
        TTuvakQuery p;
        p.SetSQLText(QStringLiteral("SELECT 1 FROM PRIBOR_SUB_KIND WHERE GR_KIND = :KIND"));
        p.SetVariable(QStringLiteral("KIND"), QString::number(vKind));
        show(tsPasport, p.TuvakOpen() && !p.Eof());
    }
    show(TSBalans, t == TTypeTMA::Account);
    show(TSAdd, t == TTypeTMA::Trans);
    show(TSProperty, t != TTypeTMA::Equipment && t != TTypeTMA::Trans);
    // Hidden for the types that loadByType fills from a source parameter or from a balance.
    show(TSMetrology, t != TTypeTMA::Differenc && t != TTypeTMA::Integral && t != TTypeTMA::Average &&
                          t != TTypeTMA::Account);
    show(tsValidStates, t == TTypeTMA::TS);
    LCountAverage->setVisible(t == TTypeTMA::Average);
    seCountAverage->setVisible(t == TTypeTMA::Average);
    ETimeProtection->setVisible(t == TTypeTMA::TS);
    sbHandInput->setVisible(t != TTypeTMA::Equipment && t != TTypeTMA::None && t != TTypeTMA::Trans);

    loadSatellites(TMA);
    // Has to run before loadByType and refreshKindPages: cbNormSchemaChange compares with the text
    // of ESoftValue, and refreshKindPages reads ETMA and CBKind, which are filled here.
    loadMain(TMA);
    {
        TTuvakQuery l;
        l.SetSQLText(QStringLiteral("SELECT OBJECTID FROM LINK_ZUL_KORVEN WHERE TMA = :TMA"));
        l.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(l) && !l.Eof())
            edTopolog->setText(fieldText(l, QStringLiteral("OBJECTID")));
    }
    // Replaces what loadMain ticked from the MAIN flags with what the tables hold. The parameter
    // is looked for in the source column, so F_DIFFERENC is ticked when some DIFFERENC_TMA row
    // names it in D_TMA, that is, when another parameter is derived from it.
    if (HasArchiveFlags(TMA)) {
        auto source = [&TMA](const char *table, const char *column) {
            TTuvakQuery s;
            // Table and column names cannot be bound as SQL variables, so they are put into the
            // text from the literals below; the parameter code is bound.
            s.SetSQLText(QStringLiteral("SELECT TMA FROM %1 WHERE %2 = :TMA")
                             .arg(QLatin1String(table), QLatin1String(column)));
            s.SetVariable(QStringLiteral("TMA"), TMA);
            return s.TuvakOpen() && !s.Eof();
        };
        F_DIFFERENC->setChecked(source("DIFFERENC_TMA", "D_TMA"));
        F_INTEGRAL->setChecked(source("INTEGRAL_TMA", "I_TMA"));
        F_COUNT->setChecked(source("AVERAGE_TMA", "A_TMA"));
    }
    {
        TTuvakQuery h;
        h.SetSQLText(QStringLiteral("SELECT H_TMA, IDFORMULA FROM HARD_TMA WHERE TMA = :TMA"));
        h.SetVariable(QStringLiteral("TMA"), TMA);
        // Formula code 0 is the default when HARD_TMA has no row. An existing row overrides it,
        // and a NULL IDFORMULA then deselects the combo.
        SelectCode(CBFormHard, 0);
        if (open(h) && !h.Eof()) {
            EHard->setText(fieldText(h, QStringLiteral("H_TMA")));
            SelectCode(CBFormHard, h.Field(QStringLiteral("IDFORMULA")).Value());
        }
        // Taken after the row is loaded, so the two values describe the stored state. The formula
        // is remembered by its index, which is -1 for a code without an item.
        EHard_Old = EHard->text();
        CBFormHard_Old = CBFormHard->currentIndex();
        Panel16->hide();
    }
    {
        TTuvakQuery r;
        r.SetSQLText(QStringLiteral("SELECT * FROM RETR_TMA WHERE TMA = :TMA ORDER BY R_TMA"));
        r.SetVariable(QStringLiteral("TMA"), TMA);
        // With CBSave ticked the groups left by clearPages are not reset to formula 0, so a
        // parameter without RETR_TMA rows shows the previous one's groups. Rows that do exist
        // still overwrite their groups, starting from the first.
        const bool keep = CBSave->isChecked();
        if (!keep)
            for (int i = 0; i < 5; ++i)
                SelectCode(Retr[size_t(i)].CBFormRetr, 0);
        // The form has five groups, so reading stops after the fifth row in R_TMA order.
        if (open(r))
            for (int i = 0; i < 5 && !r.Eof(); ++i, r.Next()) {
                TRetrGroup &g = Retr[size_t(i)];
                // The soft limits have one pair of fields for the whole page, filled from the
                // first row; the hard limits are kept per group.
                if (i == 0) {
                    EMinRetr->setText(numberText(r, QStringLiteral("SOFT_MIN")));
                    EMaxRetr->setText(numberText(r, QStringLiteral("SOFT_MAX")));
                }
                g.eRetr->setText(fieldText(r, QStringLiteral("R_TMA")));
                g.EHardMinRetr->setText(numberText(r, QStringLiteral("HARD_MIN")));
                g.EHardMaxRetr->setText(numberText(r, QStringLiteral("HARD_MAX")));
                g.cbRetr->setChecked(FlagValue(r.Field(QStringLiteral("F_INTEGER")).Value()));
                g.CBCountRetr->setChecked(FlagValue(r.Field(QStringLiteral("F_RECOUNT")).Value()));
                g.SELengthRetr->setValue(r.FieldAsInteger(QStringLiteral("POWER")));
                SelectCode(g.CBFormRetr, r.Field(QStringLiteral("ID_FORMULA")).Value());
            }
    }
    // Must come before the panels below, which are shown according to the text it puts into
    // EDifferenc, EIntegral, EAverage and LShema.
    loadByType(TMA);
    LShema->setVisible(!LShema->text().isEmpty());
    PanelDifferenc->setVisible(!EDifferenc->text().isEmpty());
    PanelIntegral->setVisible(!EIntegral->text().isEmpty());
    PanelAverage->setVisible(!EAverage->text().isEmpty());
    refreshKindPages();
    // Filling the lists is not an edit by the user, so the flag is dropped after loading.
    FModifyValidStates = false;
    updateLinkTools();
    // Stays last, so that it works on fields that are completely loaded; a field filled after it
    // would not be covered.
    snapshotProps();
}

// Reads the tables that hold side data of the parameter, taking the first row of each. A missing
// row or a failed query leaves the fields as clearPages left them, and one failure does not stop
// the other blocks.
void TTMAProp::loadSatellites(const QString &TMA)
{
    {
        TTuvakQuery q;
        // The column list is a star because naming a column that the database lacks would make the
        // whole query fail; the optional one is searched for by name among the result's fields.
        q.SetSQLText(QStringLiteral("SELECT * FROM TMA_TU WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(q) && !q.Eof()) {
            ETu->setText(TelecontrolAddressText(fieldText(q, QStringLiteral("TU"))));
            // An older database has no DISABLE_TU.
            for (int i = 0; i < q.FieldCount(); ++i)
                if (q.FieldName(i).compare(QLatin1String("DISABLE_TU"), Qt::CaseInsensitive) == 0)
                    cbDisableTU->setChecked(q.Field(i).AsInteger() != 0);
        }
    }
    {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT H_TMA, IDFORMULA FROM KVIT_IN WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        SelectCode(CBFormInd, 0);
        if (open(q) && !q.Eof()) {
            EKvitIn->setText(fieldText(q, QStringLiteral("H_TMA")));
            SelectCode(CBFormInd, q.Field(QStringLiteral("IDFORMULA")).Value());
        }
        // As with EHard_Old, taken whether or not a row was found, so an empty field and the
        // default formula are a valid stored state too.
        EKvitIn_Old = EKvitIn->text();
        CBFormInd_Old = CBFormInd->currentIndex();
    }
    {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT TU FROM KVIT_OUT WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(q) && !q.Eof())
            EKvitOut->setText(IndicatorControlText(fieldText(q, QStringLiteral("TU"))));
    }
    {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT PASSPORT_ FROM PASSPORT WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(q) && !q.Eof())
            Memo1->setPlainText(fieldText(q, QStringLiteral("PASSPORT_")));
    }
}

// Fills the common pages from the single MAIN row and uses TypeTMA, which must be settled by then.
// If the row cannot be read, it returns with the fields still cleared.
void TTMAProp::loadMain(const QString &TMA)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT * FROM MAIN WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    if (!open(q) || q.Eof())
        return;
    const TTypeTMA t = TypeTMA;
    // An absent column gives an invalid variant, which answers isNull() just as a NULL does, so
    // the code below needs no separate case for older databases.
    auto value = [&q](const char *name) {
        const int i = q.FieldIndex(QString::fromLatin1(name));
        return i < 0 ? QVariant() : q.Field(i).Value();
    };
    auto number = [&q](const char *name) { return numberText(q, QString::fromLatin1(name)); };
    const QString groups = fieldText(q, QStringLiteral("ID_ACCESS_GR"));
    ETMA->setText(TMA);
    ESoftValue->setText(number("SOFT_VAL"));
    Panel2->setVisible(t != TTypeTMA::Equipment && t != TTypeTMA::Trans);
    Panel5->setVisible(t != TTypeTMA::Equipment && t != TTypeTMA::Trans);
    // The panel is found by its object name and used at once, so renaming Panel8 in the form
    // requires the same change here.
    TSNormSHQ->findChild<QWidget *>(QStringLiteral("Panel8"))->setVisible(t == TTypeTMA::TS);
    ME_Max_On_Off->setVisible(t == TTypeTMA::TS);
    ME_Count_On_Off->setVisible(t == TTypeTMA::TS);
    bool redCount = false;
    if (t == TTypeTMA::TS) {
        ME_Max_On_Off->setText(number("MAX_ON_OFF"));
        ME_Count_On_Off->setText(number("COUNT_ON_OFF"));
        redCount = MarkOperationCount();
    }
    // Older databases lack the bus and voltage columns.
    if (!value("NUM_BUS").isNull()) {
        const TNumBus nb = SplitNumBus(value("NUM_BUS").toLongLong());
        seNBus->setValue(nb.Section);
        seNP->setValue(nb.Connection);
    }
    SelectCode(cbColor, value("COD_VOLTAGE"));

    const QDateTime begin = value("DATE_BEGIN").toDateTime(), end = value("DATE_END").toDateTime();
    if (begin.isValid())
        ME_Date_Begin->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
    if (end.isValid())
        ME_Date_End->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
    // Takes no arguments, so it is called after the date fields have been filled. Its result is
    // kept for LTech below, together with the one from the operation count.
    const bool redDate = MarkVerificationDate();
    if (begin.isValid() && end.isValid())
        ME_Date_->setText(ServiceTimeText(begin.date(), end.date()));
    if (const auto iv = DecodeRealInterval(value("REAL_INTERVAL"))) {
        Day_Time = iv->DayTime;
        ME_Time_Interval->setText(iv->Time);
        // Days are padded to two digits: 3 becomes "03", while 12 stays "12".
        ME_Day_Interval->setText(QStringLiteral("%1").arg(iv->Days, 2, 10, QLatin1Char('0')));
    }
    ENameTMA->setText(fieldText(q, QStringLiteral("NAME")));
    const QDateTime hd = value("HARD_DATE_TIME").toDateTime(), ht = value("HARD_TIME").toDateTime();
    if (hd.isValid())
        EDateTime->setText(hd.toString(QStringLiteral("dd.MM.yy hh:mm:ss")));
    if (ht.isValid())
        EDateTimemls->setText(ht.toString(QStringLiteral("dd.MM.yy hh:mm:ss.zzz")));
    ETimeProtection->setText(value("TIME_PROTECTION").toString());

    // Must be set before CBObjectChange, which refills the list of connections and selects this
    // object in it.
    ObjConnect = value("ID_OBJECT").toString();
    {
        // The signal is blocked and the handler called directly, so the connection list is rebuilt
        // once, and also when the index happens not to change.
        const QSignalBlocker b(CBObject);
        SelectCode(CBObject, value("CP"));
    }
    CBObjectChange();
    SelectCode(CBCP, value("H_CP"));
    {
        const QSignalBlocker b(CBKind);
        SelectCode(CBKind, value("KIND"));
    }

    // Zero is shown unless a TIT scale is computed below; other types keep these values.
    EPrice->setText(QStringLiteral("0"));
    EOffset->setText(QStringLiteral("0"));
    EHardMin->setText(number("HARD_MIN"));
    EHardMax->setText(number("HARD_MAX"));
    EMin->setText(number("SOFT_MIN"));
    EMax->setText(number("SOFT_MAX"));
    EUMin->setText(number("U_MIN"));
    EUMax->setText(number("U_MAX"));
    EQuantum->setText(number("HARD_VAL"));
    EDeltaTime->setText(number("DELTA_TIME"));
    // The scale needs all five numbers. Empty text does not convert, so with HARD_VAL NULL
    // EQuantum is empty, ok[4] is false, price and offset stay 0 and EVal stays empty. TitScale
    // may also return nothing, with the same outcome.
    if (t == TTypeTMA::TIT) {
        bool ok[5];
        const double hmin = EHardMin->text().toDouble(&ok[0]), hmax = EHardMax->text().toDouble(&ok[1]),
                     smin = EMin->text().toDouble(&ok[2]), smax = EMax->text().toDouble(&ok[3]),
                     hv = EQuantum->text().toDouble(&ok[4]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && ok[4])
            if (const auto s = TitScale(hmin, hmax, smin, smax, hv)) {
                EPrice->setText(FloatToStrNoExp(s->Price));
                EOffset->setText(FloatToStrNoExp(s->Offset));
                EVal->setText(FloatToStrNoExp(s->Value));
            }
    }
    {
        // Both combos are set silently, so that CBOnOffChange runs once, with both reactions
        // already in place.
        const QSignalBlocker b1(CBOn), b2(CBOff);
        SelectCode(CBOn, value("ACTION_ON"));
        SelectCode(CBOff, value("ACTION_OFF"));
    }
    // Reactions with a sound (the fourth to the sixth) can be played.
    CBOnOffChange();

    F_HandVal = value("F_HAND").toInt();
    ShowHandMode();
    const std::pair<QCheckBox *, const char *> flags[] = {
        {F_WRITING, "F_WRITING"}, {F_HOUR, "F_HOUR"},     {F_Day, "F_DAY"},          {F_DETAIL, "F_DETAIL"},
        {F_DIFNORM_WR, "F_DIFNORM_WR"}, {F_COUNT, "F_COUNT"}, {F_INTEGRAL, "F_INTEGRAL"}, {F_DIFFERENC, "F_DIFFERENC"}};
    for (const auto &f : flags)
        f.first->setChecked(FlagValue(value(f.second)));

    LTech->setVisible(redCount || redDate);
    bool uOk[3];
    const double sv = value("SOFT_VAL").toDouble(&uOk[0]), umin = value("U_MIN").toDouble(&uOk[1]),
                 umax = value("U_MAX").toDouble(&uOk[2]);
    // The bounds themselves count as inside: with U_MIN 0 and U_MAX 10 a value of 10 leaves the
    // label hidden and 10.5 shows it. U_MIN is tested for NULL separately because a null number
    // may still convert to 0 successfully.
    LVid->setVisible(uOk[0] && uOk[1] && uOk[2] && !value("U_MIN").isNull() && (sv < umin || sv > umax) &&
                     (t == TTypeTMA::TIT || t == TTypeTMA::Average || t == TTypeTMA::Account ||
                      t == TTypeTMA::None));

    // The label, the reset button and its Tag follow one condition, so quality cannot be reset
    // from here when no quality text is shown.
    const QStringList quality = QualityLines(value("QUALITY").toLongLong());
    const bool showQuality = !quality.isEmpty() && t != TTypeTMA::Equipment && t != TTypeTMA::Trans;
    LQuality->setText(quality.join(QLatin1Char('\n')));
    LQuality->setVisible(showQuality);
    sbResetQuality->setEnabled(showQuality);
    sbResetQuality->setProperty("Tag", showQuality ? 0 : 65535);
    // Uses the text of CBCP, so it has to follow the selection of H_CP above.
    sbResetQualityCP->setText(QStringLiteral("Сброс по КП \"%1\"").arg(CBCP->currentText()));

    // Without archive flags the boxes are just disabled; they still show the values read from
    // MAIN.
    const bool archive = HasArchiveFlags(TMA);
    for (QCheckBox *c : {F_WRITING, F_HOUR, F_Day, F_DETAIL, F_DIFNORM_WR})
        c->setEnabled(archive);
    // Lists the user groups with a check box each, ticking those whose ID occurs in ID_ACCESS_GR.
    // The ID is kept as item data, since the visible text is just the name.
    clbGroup->clear();
    TTuvakQuery g;
    g.SetSQLText(QStringLiteral("SELECT ID, NAME FROM USER_GROUP ORDER BY ID"));
    if (open(g))
        for (; !g.Eof(); g.Next()) {
            auto *item = new QListWidgetItem(fieldText(g, QStringLiteral("NAME")), clbGroup);
            const QString id = fieldText(g, QStringLiteral("ID"));
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(InTagList(id, groups) ? Qt::Checked : Qt::Unchecked);
        }
}

// Loads what belongs to one type alone; types without a case have nothing more to read. Relies on
// fields that loadMain has filled.
void TTMAProp::loadByType(const QString &TMA)
{
    // The variable is named :TMA in each query, also where it is compared with another column, as
    // with BAL_CODE for a balance.
    auto bindQuery = [&TMA](TTuvakQuery &q, const QString &sql) {
        q.SetSQLText(sql);
        q.SetVariable(QStringLiteral("TMA"), TMA);
    };
    switch (TypeTMA) {
    case TTypeTMA::TS: {
        {
            // Clearing and refilling would fire the change handler for passing states; it is
            // called once below, when the scheme is chosen.
            const QSignalBlocker b(cbNormSchema);
            cbNormSchema->clear();
            TTuvakQuery s;
            s.SetSQLText(QStringLiteral("SELECT ID_CODE, NAME FROM NAME_SHEMA ORDER BY ID_CODE"));
            if (open(s))
                fillCodes(cbNormSchema, s, QStringLiteral("ID_CODE"), QStringLiteral("NAME"));
            // Scheme 0 is preferred, otherwise the first one is taken. With codes 2 and 5,
            // SelectCode finds no 0 and leaves -1, and the next lines select code 2.
            SelectCode(cbNormSchema, 0);
            if (cbNormSchema->currentIndex() < 0 && cbNormSchema->count() > 0)
                cbNormSchema->setCurrentIndex(0);
        }
        cbNormSchemaChange();
        // The two lists differ by the VAL of their VALID_STATES rows: 0 for the off state, 1 for
        // the on state.
        loadLinkList(OffLinkList, TMA, 0);
        loadLinkList(OnLinkList, TMA, 1);
        break;
    }
    case TTypeTMA::Differenc:
    case TTypeTMA::Integral:
    case TTypeTMA::Average: {
        // The three types share one query shape and differ in table, source column and target
        // field; the average also has a depth.
        const bool avg = TypeTMA == TTypeTMA::Average;
        const QString table = TypeTMA == TTypeTMA::Differenc ? QStringLiteral("DIFFERENC_TMA")
                              : avg                          ? QStringLiteral("AVERAGE_TMA")
                                                             : QStringLiteral("INTEGRAL_TMA");
        const QString col = TypeTMA == TTypeTMA::Differenc ? QStringLiteral("D_TMA")
                            : avg                          ? QStringLiteral("A_TMA")
                                                           : QStringLiteral("I_TMA");
        QLineEdit *e = TypeTMA == TTypeTMA::Differenc ? EDifferenc : avg ? EAverage : EIntegral;
        TTuvakQuery q;
        // For the average this selects AVERAGE_TMA.A_TMA as SRC, the name and AVERAGE_TMA.DEPTH.
        // The left join keeps the source code visible when it has no MAIN row; just the tooltip is
        // then empty.
        bindQuery(q, QStringLiteral("SELECT %1.%2 SRC, MAIN.NAME%3 FROM %1 LEFT JOIN MAIN ON %1.%2 = MAIN.TMA "
                                    "WHERE %1.TMA = :TMA")
                         .arg(table, col, avg ? QStringLiteral(", %1.DEPTH").arg(table) : QString()));
        if (open(q) && !q.Eof()) {
            e->setText(fieldText(q, QStringLiteral("SRC")));
            e->setToolTip(fieldText(q, QStringLiteral("NAME")));
            if (avg)
                seCountAverage->setValue(q.FieldAsInteger(QStringLiteral("DEPTH")));
        }
        break;
    }
    case TTypeTMA::Account: {
        refreshBalansList(TMA);
        TTuvakQuery f;
        bindQuery(f, QStringLiteral("SELECT FORMULA, COMMENT_ FROM BAL_FORM WHERE BAL_CODE = :TMA"));
        if (open(f) && !f.Eof()) {
            E_Formula->setPlainText(fieldText(f, QStringLiteral("FORMULA")));
            M_Comment->setPlainText(fieldText(f, QStringLiteral("COMMENT_")));
        }
        break;
    }
    case TTypeTMA::Trans: {
        TTuvakQuery q;
        bindQuery(q, QStringLiteral("SELECT * FROM TRANS WHERE TMA = :TMA"));
        // Whether a TRANS row exists becomes the state of CBAddInfo, which in turn decides below
        // if Panel6 is visible. Its signal is blocked so that loading does not count as a click.
        const bool row = open(q) && !q.Eof();
        {
            const QSignalBlocker b(CBAddInfo);
            CBAddInfo->setChecked(row);
        }
        if (row)
            for (QLineEdit *e : TransEdits) {
                // Each edit is tied to its column by its object name, so renaming a widget cuts it
                // off from its data. A missing or NULL column leaves the edit cleared.
                const int i = q.FieldIndex(e->objectName());
                if (i < 0 || q.Field(i).IsNull())
                    continue;
                const QVariant v = q.Field(i).Value();
                e->setText(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                                               : q.Field(i).AsString());
            }
        Panel6->setVisible(CBAddInfo->isChecked());
        break;
    }
    default:
        break;
    }
}

// Lists the signals linked to one state of TMA, Val being that state. The inner joins leave out a
// link whose signal has no MAIN, NAME_CP or NAME_KND row; NAME_TRANSP is joined loosely because
// LINK_VAL is not always a key into it.
void TTMAProp::loadLinkList(QTreeWidget *List, const QString &TMA, int Val)
{
    List->clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral(
        "SELECT MAIN.TMA TMA, MAIN.NAME NAME, NAME_CP.NAME NAME_CP, NAME_KND.NAME KND_NAME, LINK_VAL, LV_TAG, "
        "NAME_TRANSP.NAME NAME_TRANSP FROM VALID_STATES JOIN MAIN ON MAIN.TMA = VALID_STATES.LINK_TMA "
        "JOIN NAME_CP ON NAME_CP.CP = MAIN.CP JOIN NAME_KND ON NAME_KND.KIND = MAIN.KIND "
        "LEFT JOIN NAME_TRANSP ON NAME_TRANSP.ID_TRANSP = VALID_STATES.LINK_VAL "
        "WHERE VALID_STATES.TMA = :TMA AND VALID_STATES.VAL = :VAL ORDER BY MAIN.TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    q.SetVariable(QStringLiteral("VAL"), Val);
    if (!open(q))
        return;
    for (; !q.Eof(); q.Next()) {
        auto *item = new QTreeWidgetItem(List);
        item->setText(0, fieldText(q, QStringLiteral("TMA")));
        // The raw LINK_VAL is kept in column 0 and the tag in column 3, since the shown text alone
        // does not give them back.
        item->setData(0, Qt::UserRole, q.FieldAsInteger(QStringLiteral("LINK_VAL")));
        item->setText(1, fieldText(q, QStringLiteral("KND_NAME")));
        item->setText(2, fieldText(q, QStringLiteral("NAME_CP")) + QLatin1Char(' ') + fieldText(q, QStringLiteral("NAME")));
        // The tag tells how LINK_VAL is read. With -2 it is a key into NAME_TRANSP and that name
        // is shown; with 0 it is a state, so LINK_VAL 0 reads "Отключен" and 1 reads "Включен".
        // Other tags leave the column empty but are still stored.
        const int tag = q.FieldAsInteger(QStringLiteral("LV_TAG"));
        if (tag == -2)
            item->setText(3, QStringLiteral("Без трансп. '") + fieldText(q, QStringLiteral("NAME_TRANSP")) +
                                 QLatin1Char('\''));
        else if (tag == 0)
            item->setText(3, q.FieldAsInteger(QStringLiteral("LINK_VAL")) == 0 ? QStringLiteral("Отключен")
                                                                               : QStringLiteral("Включен"));
        item->setData(3, Qt::UserRole, tag);
    }
}

// Shows the state that the chosen scheme prescribes for the current parameter. RBOnOff is set
// first and remains when no scheme is chosen or SHEMA has no row for the pair.
void TTMAProp::cbNormSchemaChange()
{
    RBOnOff->setChecked(true);
    LShema->setStyleSheet(QStringLiteral("color: black"));
    if (cbNormSchema->currentIndex() < 0 || FTMA.isEmpty())
        return;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT SOFT_VAL FROM SHEMA WHERE TMA = :TMA AND CODE = :CODE"));
    q.SetVariable(QStringLiteral("TMA"), FTMA);
    q.SetVariable(QStringLiteral("CODE"), cbNormSchema->currentData().toInt());
    if (!open(q) || q.Eof())
        return;
    // Formatted the same way as ESoftValue in loadMain, so the two can be compared as text.
    // Formatting one of them differently would report a mismatch for equal values.
    const QString v = numberText(q, QStringLiteral("SOFT_VAL"));
    (q.FieldAsFloat(QStringLiteral("SOFT_VAL")) != 0 ? RBOn : RBOff)->setChecked(true);
    LShema->setText(v == ESoftValue->text() ? QStringLiteral("Соответствует Нормальной Схеме")
                                            : QStringLiteral("Не Соответствует Нормальной Схеме"));
}

// Rebuilds the list of connections for the chosen CP; with none chosen it stays empty. The object
// in ObjConnect is selected again, and if it is not among the new rows, SelectCode keeps it as a
// stored code.
void TTMAProp::CBObjectChange()
{
    CBConnect->clear();
    if (CBObject->currentIndex() >= 0) {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT ID_OBJECT, NAME FROM NAME_OBJECT WHERE CP = :CP ORDER BY NAME"));
        q.SetVariable(QStringLiteral("CP"), CBObject->currentData().toLongLong());
        if (open(q))
            fillCodes(CBConnect, q, QStringLiteral("ID_OBJECT"), QStringLiteral("NAME"));
    }
    // An empty ObjConnect is turned into a null variant on purpose: a variant holding an empty
    // string is not null, and SelectCode would keep it as a code without an item.
    SelectCode(CBConnect, ObjConnect.isEmpty() ? QVariant() : QVariant(ObjConnect));
}

void TTMAProp::AddBalansRow(const QString &TMA, const QString &Name, const QString &Value)
{
    // Constructing the item with BalansList as its parent appends the row and gives the tree
    // ownership of it.
    auto *item = new QTreeWidgetItem(BalansList, {TMA, Name, Value});
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

// Here TMA is the balance, matched with BAL_CODE, and the rows are its members. A member without a
// MAIN row is left out, while one without a CP name stays in the list.
void TTMAProp::refreshBalansList(const QString &TMA)
{
    // The list is filled anew: the trial value refreshes it again and again.
    BalansList->clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME_CP.NAME NMCP, MAIN.NAME NM, MAIN.SOFT_VAL SV, BALANS.TMA ADR "
                                "FROM BALANS JOIN MAIN ON MAIN.TMA = BALANS.TMA "
                                "LEFT JOIN NAME_CP ON NAME_CP.CP = MAIN.CP "
                                "WHERE BALANS.BAL_CODE = :TMA ORDER BY BALANS.TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    // Hidden while it is being filled, to avoid repainting row by row, and shown again even if the
    // query fails, then empty.
    BalansList->hide();
    if (open(q))
        for (; !q.Eof(); q.Next()) {
            AddBalansRow(fieldText(q, QStringLiteral("ADR")),
                         fieldText(q, QStringLiteral("NMCP")) + QLatin1Char(' ') +
                             fieldText(q, QStringLiteral("NM")),
                         FormatFloatSpec(QStringLiteral(".3"), q.FieldAsFloat(QStringLiteral("SV"))));
        }
    BalansList->show();
}

// Decides by what the frame shows, ETMA and CBKind, and not by FTMA or vKind. The link page needs
// kind 910 or 911 and a TMA starting with 9 or 8; the alarm page needs kind 89 and a leading 0.
// The kinds differ, so both pages are never shown together.
void TTMAProp::refreshKindPages()
{
    const QString tma = ETMA->text();
    const int kind = CodeOf(CBKind).toInt();
    const bool link = !tma.isEmpty() && !CodeOf(CBKind).isNull() && (kind == 910 || kind == 911) &&
                      (tma.startsWith(QLatin1Char('9')) || tma.startsWith(QLatin1Char('8')));
    const bool alarm =
        !tma.isEmpty() && !CodeOf(CBKind).isNull() && kind == 89 && tma.startsWith(QLatin1Char('0'));
    showPage(TSControllCP, link);
    showPage(tsGenAlarmContent, alarm);
    // The trees exist only after RefreshCB has run; before that the page is shown without being
    // filled.
    if (link && PCP) {
        // Collects the linked CP codes as a list with a trailing comma, for example "3,17,", which
        // tells the tree what is selected.
        QString sel;
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT H_CP FROM SIGNAL_RESPONCE WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        if (open(q))
            for (; !q.Eof(); q.Next())
                sel += fieldText(q, QStringLiteral("H_CP")) + QLatin1Char(',');
        PCP->Refresh(QStringLiteral("SELECT NAME_CP.CP ADR, NAME_CP.NAME NAME, NAME_DIVISION.NAME PNAME "
                                    "FROM NAME_CP, NAME_DIVISION WHERE NAME_CP.DIVISION = NAME_DIVISION.DIVISION "
                                    "ORDER BY NAME_DIVISION.DIVISION, NAME_CP.NAME"),
                     QStringLiteral("Связь с КП"), sel);
    }
    if (alarm && PGAC) {
        // Unlike the CP codes above, these entries are put in single quotes, for example
        // "'A1','B2',". The quotes are part of what the tree receives, so the two formats are not
        // interchangeable.
        QString sel;
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT CONTENT FROM GEN_ALARM_CONTENT WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        if (open(q))
            for (; !q.Eof(); q.Next())
                sel += QLatin1Char('\'') + fieldText(q, QStringLiteral("CONTENT")) + QStringLiteral("',");
        PGAC->Refresh(ExtCheckTreeSignalsSql(), QStringLiteral("Контролируемые сигналы "), sel);
    }
}
