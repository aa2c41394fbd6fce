/*
 * Builds a palette from two queries over the visible rows of NAME_TRANSP: one makes the buttons,
 * the other the style records in TranspProp, both keyed by ID_TRANSP. A click stores the id and
 * name of the placard and accepts the dialog; Cre_On_Auto looks up a record by id and styles a
 * banner with it. A second, hidden bar holds fixed buttons, and the Down queries test by object
 * name whether one of a given set is checked. FMyTransp points to the last palette constructed
 * until that one is destroyed.
 */
#include "telemetry/MyTransp.h"

#include "elements/kinds/On_auto.h"
#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/CommonDM.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"

#include <QButtonGroup>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TFMyTransp *FMyTransp = nullptr;

namespace
{

struct TFixedButton {
    const char *Name;
    const char *Hint;
    int Tag;
};

// Name becomes the object name that anyDown searches for, so a name changed here must change in
// the Down lists too. Tag cannot serve as a key: BMPeople and BMPeopleLine both have 8. Names
// differ by case as well, as in BMAhR_Off and BMAHR_On.
const TFixedButton kFixed[] = {
    {"BMGround", "Заземление", 1},
    {"BMAuto_Off", "Автоматика выведена", 3},
    {"BMSafe_Off", "Защита выведена", 4},
    {"BMSafe_On", "Защита введена", 5},
    {"BMRepair", "Ремонтное положение", 6},
    {"BMBreak", "Разрыв линии", 7},
    {"BMPeople", "Работа на линии", 8},
    {"BMPeopleLine", "Работа на подстанции", 8},
    {"BMU_Less", "Наведенное напряжение", 9},
    {"BMOff_Ground", "Заземляющий нож", 10},
    {"BMU_Die", "Аварийное оборудование. Не включать", 11},
    {"BM_ARN", "Отключение автоматического регулирования напряжения", 12},
    {"BM_PON", "Под обратным напряжением", 13},
    {"BM_BOLT", "Отсоединение оборудования", 14},
    {"BMUnc_Rhas", "Не сфазировано", 15},
    {"BM_Shunt", "Шунт", 16},
    {"BM_Warni", "Внимание !", 17},
    {"BMApV_Off", "Отключена автоматика повторного включения", 18},
    {"BMAvR_Off", "Отключение автоматики включения резерва", 19},
    {"BMAhR_Off", "Отключение автоматической частотной разгрузки", 20},
    {"BMCAO_On", "В системной автоматике отключения нагрузки", 21},
    {"BMGAO_ON", "Включен в график аварийных отключений", 22},
    {"BMACG_On", "Входит в специальные графики отключений нагрузки", 23},
    {"BMAHR_On", "Включен в графики автоматической частотной разгрузки", 24},
};

const QString kSection = QStringLiteral("MyTransp");

// The button is made without a parent; the tool bar it is added to takes ownership. The id travels
// in the dynamic property "Tag", which BM_btnClick reads back.
QToolButton *checkButton(const QString &hint, int tag)
{
    auto *b = new QToolButton;
    b->setCheckable(true);
    b->setToolTip(hint);
    b->setProperty("Tag", tag);
    b->setFixedSize(26, 24);
    return b;
}

// Each digit switches on one style, in any order: "13" gives bold and underline. Other characters
// are ignored, and an empty string gives a plain font.
TFontStyles stylesOf(const QString &digits)
{
    TFontStyles s;
    const std::pair<QChar, TFontStyle> map[] = {{QLatin1Char('1'), fsBold},
                                                {QLatin1Char('2'), fsItalic},
                                                {QLatin1Char('3'), fsUnderline},
                                                {QLatin1Char('4'), fsStrikeOut}};
    for (const auto &m : map)
        if (digits.contains(m.first))
            s << m.second;
    return s;
}

} // namespace

TFMyTransp::TFMyTransp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FMyTransp"));
    setWindowTitle(QStringLiteral("Служебные символы"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setProperty("HelpContext", 67000);
    SetFormDesktopMonitor(this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ToolBarTransp = new QToolBar;
    ToolBarTransp->setObjectName(QStringLiteral("ToolBarTransp"));
    ToolBarTransp->setIconSize(QSize(20, 18));
    lay->addWidget(ToolBarTransp);
    Group = new QButtonGroup(this);
    // Exclusive checking is what TransparSelect relies on: pressing a placard releases the cancel
    // button, and checking cancel releases the placard.
    Group->setExclusive(true);
    BMCansel_ = checkButton(QStringLiteral("Отменить"), 0);
    BMCansel_->setObjectName(QStringLiteral("BMCansel_"));
    BMCansel_->setText(QStringLiteral("✕"));
    BMCansel_->setChecked(true);
    Group->addButton(BMCansel_);
    ToolBarTransp->addWidget(BMCansel_);
    connect(BMCansel_, &QToolButton::clicked, this, [this] { BMCansel_Click(); });

    // The hidden bar of fixed placards that the placard queries read.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->hide();
    // A button group is exclusive by default, so at most one fixed placard is down at a time. The
    // extra cancel button, checked at the start, stands for none of them.
    auto *fixedGroup = new QButtonGroup(this);
    auto *cancel2 = checkButton(QStringLiteral("Отменить"), 0);
    cancel2->setObjectName(QStringLiteral("BMCansel__"));
    cancel2->setChecked(true);
    fixedGroup->addButton(cancel2);
    ToolBar1->addWidget(cancel2);
    for (const TFixedButton &f : kFixed) {
        auto *b = checkButton(QString::fromUtf8(f.Hint), f.Tag);
        b->setObjectName(QLatin1String(f.Name));
        fixedGroup->addButton(b);
        ToolBar1->addWidget(b);
    }

    {
        TIniFile ini(LocalTempTmpName);
        // Without stored values the palette starts at 0, 0 with 240 by 60. The stored size is
        // provisional, since showEvent fits the dialog to its content.
        const QRect r(ini.ReadInteger(kSection, QStringLiteral("Left"), 0),
                      ini.ReadInteger(kSection, QStringLiteral("Top"), 0),
                      ini.ReadInteger(kSection, QStringLiteral("Width"), 240),
                      ini.ReadInteger(kSection, QStringLiteral("Height"), 60));
        setGeometry(r);
    }
    // Each loader reports its own query failure and returns, so the palette is still constructed,
    // with only the cancel button or with no styles.
    loadButtons();
    loadStyles();
    FMyTransp = this;
}

TFMyTransp::~TFMyTransp()
{
    // An exception leaving a destructor would end the program, so everything thrown while writing
    // is caught here.
    try {
        TIniFile ini(LocalTempTmpName);
        ini.WriteInteger(kSection, QStringLiteral("Left"), x());
        ini.WriteInteger(kSection, QStringLiteral("Top"), y());
        ini.WriteInteger(kSection, QStringLiteral("Width"), width());
        ini.WriteInteger(kSection, QStringLiteral("Height"), height());
    } catch (...) {
        // A state file that cannot be written only loses the bounds.
    }
    // A palette constructed later has already put itself into the global, and that pointer must
    // survive the end of this one.
    if (FMyTransp == this)
        FMyTransp = nullptr;
}

void TFMyTransp::loadButtons()
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT ID_TRANSP, NAME, N_PP, N_BMP FROM NAME_TRANSP WHERE VISIBLE = 'T' "
                                "ORDER BY N_PP"));
    try {
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        return;
    }
    // Without the common data module there are no pictures, and each button shows the first two
    // letters of its name instead.
    const QList<QPixmap> *pictures = DMCommon ? &DMCommon->ActionEventsImgs.Pictures() : nullptr;
    for (; !q.Eof(); q.Next()) {
        const QString name = q.FieldAsString(QStringLiteral("NAME"));
        auto *b = checkButton(name, q.FieldAsInteger(QStringLiteral("ID_TRANSP")));
        b->setObjectName(QStringLiteral("BMTransp%1").arg(b->property("Tag").toInt()));
        const int n = q.FieldAsInteger(QStringLiteral("N_BMP"));
        // A picture number outside the list shows no picture.
        if (pictures && n >= 0 && n < pictures->size())
            b->setIcon(QIcon(pictures->at(n)));
        else
            b->setText(name.left(2));
        // Joining the group of the cancel button makes the loaded placards and cancel exclude one
        // another.
        Group->addButton(b);
        ToolBarTransp->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { BM_btnClick(b); });
    }
}

// Appends to TranspProp without clearing it, so it is meant to run once, from the constructor.
// After a second run FindTeg would still return the records of the first.
void TFMyTransp::loadStyles()
{
    TTuvakQuery q;
    q.SetSQLText(
        QStringLiteral("SELECT ID_TRANSP, PRIORITY, NAME, CAPTION, CAPTION_KOD, COLOR, FONTCOLOR, "
                       "FONTCHARSET, FONTNAME, FONTSTYLE, VIDFIG, WIDTH, CURRENT_ACTION, FONTSIZE, N_BMP "
                       "FROM NAME_TRANSP WHERE VISIBLE = 'T' ORDER BY ID_TRANSP"));
    try {
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        return;
    }
    for (; !q.Eof(); q.Next()) {
        TTranspData d;
        d.ID_TRANSP_ = q.FieldAsInteger(QStringLiteral("ID_TRANSP"));
        d.PRIORITY_ = q.FieldAsInteger(QStringLiteral("PRIORITY"));
        d.NAME_ = q.FieldAsString(QStringLiteral("NAME"));
        d.CAPTION_ = q.FieldAsString(QStringLiteral("CAPTION"));
        d.CAPTION_KOD_ = q.FieldAsInteger(QStringLiteral("CAPTION_KOD"));
        d.VIDFIG_ = q.FieldAsInteger(QStringLiteral("VIDFIG"));
        d.COLOR_ = TColor(q.Field(QStringLiteral("COLOR")).AsLargeInt());
        d.FONTCOLOR_ = TColor(q.Field(QStringLiteral("FONTCOLOR")).AsLargeInt());
        d.FONTCHARSET_ = q.FieldAsInteger(QStringLiteral("FONTCHARSET"));
        d.FONTNAME_ = q.FieldAsString(QStringLiteral("FONTNAME"));
        d.FONTSTYLE_ = q.FieldAsString(QStringLiteral("FONTSTYLE"));
        // WIDTH and FONTSIZE are factors of the banner's current width, not pixels or points;
        // Cre_On_Auto multiplies them out.
        d.WIDTH_ = q.FieldAsFloat(QStringLiteral("WIDTH"));
        d.CURRENT_ACTION_ = q.FieldAsString(QStringLiteral("CURRENT_ACTION"));
        d.FONTSIZE_ = q.FieldAsFloat(QStringLiteral("FONTSIZE"));
        d.N_BMP_ = q.FieldAsInteger(QStringLiteral("N_BMP"));
        TranspProp.push_back(d);
    }
}

void TFMyTransp::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The size is settled first, so that the fit to the screens works with the final one.
    adjustSize();
    FitFormToScreens(this);
}

// The result is stored before accept, so it is ready when the dialog returns. The button stays
// checked, which keeps TransparSelect true until cancel is pressed.
void TFMyTransp::BM_btnClick(QToolButton *Button)
{
    Transpar_Tag = Button->property("Tag").toInt();
    Transpar_Hint = Button->toolTip();
    accept();
}

// Also releases a placard checked earlier, through the group. The dialog stays open and
// Transpar_Tag keeps its last value, so ask TransparSelect before using the tag.
void TFMyTransp::BMCansel_Click()
{
    BMCansel_->setChecked(true);
}

bool TFMyTransp::TransparSelect() const
{
    return !BMCansel_->isChecked();
}

// Gives an index into TranspProp, not an id; -1 means the id is not loaded, and callers must test
// for it before indexing.
int TFMyTransp::FindTeg(int MyTag) const
{
    for (size_t i = 0; i < TranspProp.size(); ++i)
        if (TranspProp[i].ID_TRANSP_ == MyTag)
            return int(i);
    return -1;
}

// Returns the font colour of the placard, not its background; TColor(-1) marks an unknown id.
TColor TFMyTransp::Cre_Color(int MyTag) const
{
    const int i = FindTeg(MyTag);
    return i < 0 ? TColor(-1) : TranspProp[size_t(i)].FONTCOLOR_;
}

// Returns false before touching the banner when the id is unknown or the banner is null; otherwise
// every property below is applied, except sizes whose factor is unusable.
bool TFMyTransp::Cre_On_Auto(TOn_Auto *On_Auto1, int MyTag) const
{
    const int i = FindTeg(MyTag);
    if (i < 0 || !On_Auto1)
        return false;
    const TTranspData &d = TranspProp[size_t(i)];
    QString text = d.CAPTION_;
    if (text.trimmed().isEmpty()) {
        // A code beyond Unicode gives no caption.
        const char32_t code = char32_t(d.CAPTION_KOD_);
        // The code counts only when the caption is blank: 65 gives "A". Zero, negative numbers and
        // the surrogate range D800 to DFFF, which holds no characters, give an empty caption.
        const bool valid = d.CAPTION_KOD_ > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        text = valid ? QString::fromUcs4(&code, 1) : QString();
    }
    On_Auto1->SetCaption(text);
    On_Auto1->SetVidFig(d.VIDFIG_);
    On_Auto1->Priority = d.PRIORITY_;
    On_Auto1->SetKindLabel(d.NAME_);
    // Read once, before SetWidth, so that the font size and the new width are both derived from
    // the old width.
    const int width = On_Auto1->Width();
    TFont *font = On_Auto1->Font();
    // For a width of 50, a factor of 0.35 gives 17.5, cut to 17, and 0.01 gives 0, raised to 1.
    // The limit of 1e6 comes before rounding so that a huge product still fits an int. A zero,
    // negative, NaN or infinite factor leaves the font size as it was.
    if (d.FONTSIZE_ > 0 && std::isfinite(d.FONTSIZE_))
        font->SetSize(
            std::clamp(RoundHalfAway(std::min(std::trunc(d.FONTSIZE_ * width), 1e6)), 1, MaxBannerFontSize));
    // Works like the font size but without cutting the fraction first: 2.5 on a width of 40 gives
    // 100, and 300 on 50 gives 15000, held to 10000.
    if (d.WIDTH_ > 0 && std::isfinite(d.WIDTH_))
        On_Auto1->SetWidth(std::clamp(RoundHalfAway(std::min(d.WIDTH_ * width, 1e6)), 1, MaxBannerWidth));
    font->SetColor(d.FONTCOLOR_);
    font->SetCharset(TFontCharset(d.FONTCHARSET_));
    font->SetName(d.FONTNAME_);
    font->SetStyle(stylesOf(d.FONTSTYLE_));
    On_Auto1->SetColor(d.COLOR_);
    return true;
}

// A placard is allowed when TRANSP_KIND pairs its id with a kind that MAIN holds for this TMA. A
// failed query is shown to the user and counts as not allowed.
bool TFMyTransp::Transp_Kind(const QString &Tag_, const QString &TMA_)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) CNT FROM TRANSP_KIND WHERE ID_TRANSP = :TAG "
                                "AND KIND IN (SELECT KIND FROM MAIN WHERE TMA = :TMA)"));
    bool ok = false;
    // Spaces around the number are accepted; an empty tag or one like "12a" returns false without
    // running the query.
    const int tag = Tag_.trimmed().toInt(&ok);
    if (!ok)
        return false;
    q.SetVariable(QStringLiteral("TAG"), tag);
    q.SetVariable(QStringLiteral("TMA"), TMA_);
    try {
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        return false;
    }
    return !q.Eof() && q.FieldAsInteger(QStringLiteral("CNT")) > 0;
}

// A name with no matching button counts as not pressed and raises no error, so a misspelt entry in
// a list goes unnoticed.
bool TFMyTransp::anyDown(std::initializer_list<const char *> Names) const
{
    for (const char *n : Names)
        if (auto *b = ToolBar1->findChild<QToolButton *>(QLatin1String(n)); b && b->isChecked())
            return true;
    return false;
}

// Leaves out BMBreak, BMU_Less, BMOff_Ground, BM_ARN and BM_BOLT; every other fixed placard
// counts.
bool TFMyTransp::LiveDown() const
{
    return anyDown({"BMGround", "BMRepair", "BMAuto_Off", "BMSafe_Off", "BMUnc_Rhas", "BM_Shunt", "BM_Warni",
                    "BMApV_Off", "BMAvR_Off", "BMAhR_Off", "BMSafe_On", "BMU_Die", "BM_PON", "BMPeopleLine",
                    "BMPeople", "BMCAO_On", "BMGAO_ON", "BMACG_On", "BMAHR_On"});
}

// The only list that accepts BM_ARN. BMRepair is not in it, although LiveDown, TelegaDown,
// LineDown and OffKnfDown have it.
bool TFMyTransp::TransDown() const
{
    return anyDown({"BMGround", "BMAuto_Off", "BMSafe_Off", "BMUnc_Rhas", "BM_Shunt", "BM_Warni", "BMU_Die",
                    "BM_ARN", "BM_PON", "BMPeopleLine", "BMCAO_On"});
}

// Every name here is also in LiveDown, so whenever this is true LiveDown is true as well.
bool TFMyTransp::SLineDown() const
{
    return anyDown({"BMGround", "BMAuto_Off", "BMSafe_Off", "BM_Shunt", "BM_Warni", "BMAhR_Off", "BMUnc_Rhas",
                    "BMU_Die", "BMPeopleLine"});
}

// A subset of both LiveDown and LineDown; a name added here alone would break that.
bool TFMyTransp::TelegaDown() const
{
    return anyDown({"BMGround", "BMRepair", "BM_Shunt", "BM_Warni", "BMU_Die", "BMUnc_Rhas", "BMPeopleLine"});
}

// The only list with BMBreak, BMU_Less and BM_BOLT. BMAuto_Off and BMSafe_Off do not count here,
// unlike in SLineDown.
bool TFMyTransp::LineDown() const
{
    return anyDown({"BMGround", "BMRepair", "BMBreak", "BMPeople", "BMPeopleLine", "BM_Shunt", "BM_Warni",
                    "BMAhR_Off", "BMUnc_Rhas", "BMU_Less", "BMU_Die", "BM_BOLT", "BMGAO_ON", "BMACG_On",
                    "BMAHR_On"});
}

// The only list with BMOff_Ground; BMUnc_Rhas does not count here.
bool TFMyTransp::OffKnfDown() const
{
    return anyDown({"BMOff_Ground", "BMGround", "BMU_Die", "BMRepair", "BMPeopleLine", "BMAhR_Off",
                    "BMApV_Off", "BMAvR_Off", "BM_Shunt", "BM_Warni"});
}

// The shortest list and the only one without BMGround. BMPeopleLine, BM_Shunt and BM_Warni are
// common to all seven queries.
bool TFMyTransp::CabelDown() const
{
    return anyDown({"BM_PON", "BMPeopleLine", "BM_Shunt", "BM_Warni"});
}
