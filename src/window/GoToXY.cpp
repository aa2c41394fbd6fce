/*
 * Builds the search dialog and turns what the user picks on its two pages into criteria for the
 * element search and the map-object search. The constructor creates the controls by hand, then
 * connects signals, restores the saved bounds and takes the map page away until SetUseGISMap
 * brings it back. Each change of a search type goes through rbTMAClick, which enables the fields
 * of the checked type and moves the focus. The dialog closes with a result code. FindMode tells
 * which page was in front, and FindAll or FindAllGIS then runs the search with the current fields
 * and reports a miss in a message box.
 */
#include "window/GoToXY.h"

#include "foundation/MySpinEdit.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/SelBase.h"
#include "platform/db/OracleSession.h"
#include "properties/EdObjs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

namespace
{
// Makes a spin box that accepts any int, negative ones included, so the caller need not think of
// limits.
QSpinBox *spin(QWidget *parent, const char *name, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range has to come before the value: a new QSpinBox allows 0 to 99 only, and a value of
    // 300 set first would be cut to 99.
    s->setRange(INT_MIN, INT_MAX);
    s->setValue(value);
    return s;
}

// Returns the pointer it was given with its own type kept, so a control can be created, named and
// stored in its member in one expression.
template <class T> T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Tests the links from left to right and stops at the first null one, so it can be asked before
// any database object exists.
bool mainConnected()
{
    return FOracleBase && FOracleBase->ADatabase && FOracleBase->ADatabase->Connected();
}
} // namespace

TFGoTo::TFGoTo(QWidget *parent) : TMForm(parent)
{
    setObjectName(QStringLiteral("FGoTo"));
    setWindowTitle(QStringLiteral("Найти и перейти на элемент"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *root = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    root->addWidget(PageControl1);

    // The elements page.
    tsMnemoComp = named(new QWidget, "tsMnemoComp");
    PageControl1->addTab(tsMnemoComp, QStringLiteral("Элементы схемы"));
    auto *pm = new QVBoxLayout(tsMnemoComp);
    auto *how = new QGroupBox(QStringLiteral("Поиск "), tsMnemoComp);
    auto *howLay = new QGridLayout(how);
    // Radio buttons exclude each other among children of one parent. These four share one group
    // box and the map page's three share another, so each page keeps its own choice.
    rbCoor = named(new QRadioButton(QStringLiteral("По координатам"), how), "rbCoor");
    rbTMA = named(new QRadioButton(QStringLiteral("По параметру"), how), "rbTMA");
    rbName = named(new QRadioButton(QStringLiteral("По названию"), how), "rbName");
    rbURI = named(new QRadioButton(QStringLiteral("По идентификатору ресурса (URI)"), how), "rbURI");
    howLay->addWidget(rbCoor, 0, 0);
    howLay->addWidget(rbTMA, 0, 1);
    howLay->addWidget(rbName, 1, 0);
    howLay->addWidget(rbURI, 1, 1);
    // Checked before the toggled signals are connected, so rbTMAClick does not run while the
    // controls it walks over are still uncreated. The constructor calls it once itself at the end.
    rbCoor->setChecked(true);
    pm->addWidget(how);

    gbCoor = named(new QGroupBox(tsMnemoComp), "gbCoor");
    auto *coor = new QGridLayout(gbCoor);
    seH = spin(gbCoor, "seH", 300);
    seV = spin(gbCoor, "seV", 300);
    coor->addWidget(new QLabel(QStringLiteral("По горизонтали :"), gbCoor), 0, 0);
    coor->addWidget(seH, 0, 1);
    coor->addWidget(new QLabel(QStringLiteral("По вертикали :"), gbCoor), 0, 2);
    coor->addWidget(seV, 0, 3);
    pm->addWidget(gbCoor);

    gbTMA = named(new QGroupBox(tsMnemoComp), "gbTMA");
    auto *tma = new QGridLayout(gbTMA);
    lbTMA = named(new QLineEdit(gbTMA), "lbTMA");
    // The limit also cuts text set by code, so a longer address coming from sbFindTMAClick would
    // keep its first 8 characters.
    lbTMA->setMaxLength(8);
    lbNameTMA = named(new QLabel(gbTMA), "lbNameTMA");
    sbFindTMA = named(new QPushButton(QStringLiteral("Выбрать"), gbTMA), "sbFindTMA");
    tma->addWidget(new QLabel(QStringLiteral("Адрес :"), gbTMA), 0, 0);
    tma->addWidget(lbTMA, 0, 1);
    tma->addWidget(sbFindTMA, 0, 2);
    tma->addWidget(lbNameTMA, 1, 0, 1, 3);
    pm->addWidget(gbTMA);

    gbName = named(new QGroupBox(tsMnemoComp), "gbName");
    auto *nm = new QGridLayout(gbName);
    lbName = named(new QLineEdit(gbName), "lbName");
    cbWholeString = named(new QCheckBox(QStringLiteral("Строка целиком"), gbName), "cbWholeString");
    cbCaseSensitive = named(new QCheckBox(QStringLiteral("С учетом регистра"), gbName), "cbCaseSensitive");
    cbIgnoreBlank =
        named(new QCheckBox(QStringLiteral("Игнорировать пробелы и спецсимволы"), gbName), "cbIgnoreBlank");
    nm->addWidget(new QLabel(QStringLiteral("Название :"), gbName), 0, 0);
    nm->addWidget(lbName, 0, 1, 1, 2);
    nm->addWidget(cbWholeString, 1, 0);
    nm->addWidget(cbCaseSensitive, 1, 1);
    nm->addWidget(cbIgnoreBlank, 2, 0, 1, 3);
    pm->addWidget(gbName);

    gbURI = named(new QGroupBox(tsMnemoComp), "gbURI");
    auto *uri = new QHBoxLayout(gbURI);
    seURI = spin(gbURI, "seURI", 1);
    uri->addWidget(new QLabel(QStringLiteral("Идентификатор ресурса (URI):"), gbURI));
    uri->addWidget(seURI);
    pm->addWidget(gbURI);

    // The map page.
    tsGISMapObj = named(new QWidget, "tsGISMapObj");
    PageControl1->addTab(tsGISMapObj, QStringLiteral("Объекты карты"));
    auto *pg = new QVBoxLayout(tsGISMapObj);
    auto *ghow = new QGroupBox(QStringLiteral("Поиск "), tsGISMapObj);
    auto *ghowLay = new QHBoxLayout(ghow);
    rbGISCoord = named(new QRadioButton(QStringLiteral("По координатам"), ghow), "rbGISCoord");
    rbGISAddr = named(new QRadioButton(QStringLiteral("По адресу"), ghow), "rbGISAddr");
    rbGISName = named(new QRadioButton(QStringLiteral("По названию"), ghow), "rbGISName");
    for (QRadioButton *r : {rbGISCoord, rbGISAddr, rbGISName})
        ghowLay->addWidget(r);
    // Address is the starting choice here, and it is also what GISCriteria falls back to.
    rbGISAddr->setChecked(true);
    pg->addWidget(ghow);
    gbGISCoord = named(new QGroupBox(tsGISMapObj), "gbGISCoord");
    auto *gc = new QGridLayout(gbGISCoord);
    seLatitude = named(new TMyFloatSpinEdit(gbGISCoord), "seLatitude");
    seLongitude = named(new TMyFloatSpinEdit(gbGISCoord), "seLongitude");
    gc->addWidget(new QLabel(QStringLiteral("Широта (°):"), gbGISCoord), 0, 0);
    gc->addWidget(seLatitude, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Долгота (°):"), gbGISCoord), 0, 2);
    gc->addWidget(seLongitude, 0, 3);
    pg->addWidget(gbGISCoord);
    gbGISAddr = named(new QGroupBox(tsGISMapObj), "gbGISAddr");
    auto *ga = new QGridLayout(gbGISAddr);
    sbStreet = named(new TSelBase(gbGISAddr), "sbStreet");
    sbStreet->SetTable(QStringLiteral("STREET"));
    sbStreet->SetFildID(QStringLiteral("STREETID"));
    sbStreet->SetFildName(QStringLiteral("NAME"));
    // A search does not add streets to the server's list.
    sbStreet->SetInsert(false);
    sbStreet->SetTagText(QStringLiteral("улица"));
    edGISAddr = named(new QLineEdit(gbGISAddr), "edGISAddr");
    edHouse = named(new QLineEdit(gbGISAddr), "edHouse");
    ga->addWidget(new QLabel(QStringLiteral("Улица :"), gbGISAddr), 0, 0);
    ga->addWidget(sbStreet, 0, 1, 1, 3);
    ga->addWidget(new QLabel(QStringLiteral("Адрес:"), gbGISAddr), 1, 0);
    ga->addWidget(edGISAddr, 1, 1);
    ga->addWidget(new QLabel(QStringLiteral("Дом:"), gbGISAddr), 1, 2);
    ga->addWidget(edHouse, 1, 3);
    pg->addWidget(gbGISAddr);
    gbGISName = named(new QGroupBox(tsGISMapObj), "gbGISName");
    auto *gn = new QGridLayout(gbGISName);
    edGISName = named(new QLineEdit(gbGISName), "edGISName");
    cbGISWholeString = named(new QCheckBox(QStringLiteral("Строка целиком"), gbGISName), "cbGISWholeString");
    cbGISCaseSensitive =
        named(new QCheckBox(QStringLiteral("С учетом регистра"), gbGISName), "cbGISCaseSensitive");
    cbGISIgnoreBlank = named(new QCheckBox(QStringLiteral("Игнорировать пробелы и спецсимволы"), gbGISName),
                             "cbGISIgnoreBlank");
    gn->addWidget(new QLabel(QStringLiteral("Название :"), gbGISName), 0, 0);
    gn->addWidget(edGISName, 0, 1, 1, 2);
    gn->addWidget(cbGISWholeString, 1, 0);
    gn->addWidget(cbGISCaseSensitive, 1, 1);
    gn->addWidget(cbGISIgnoreBlank, 2, 0, 1, 3);
    pg->addWidget(gbGISName);
    pg->addStretch(1);

    auto *buttons = new QHBoxLayout;
    BtnFind = named(new QPushButton(QStringLiteral("Искать"), this), "BtnFind");
    BtnNext = named(new QPushButton(QStringLiteral("Далее"), this), "BtnNext");
    BtnPrev = named(new QPushButton(QStringLiteral("Назад"), this), "BtnPrev");
    BtnCancel = named(new QPushButton(QStringLiteral("Отмена"), this), "BtnCancel");
    // Enter in a field starts the search, the same as a click on this button.
    BtnFind->setDefault(true);
    buttons->addStretch(1);
    for (QPushButton *b : {BtnFind, BtnNext, BtnPrev, BtnCancel})
        buttons->addWidget(b);
    root->addLayout(buttons);
    connect(BtnFind, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The stepping buttons close the dialog too, with codes apart from Accepted and Rejected, so
    // whoever ran it can tell a new search from a step on or back.
    connect(BtnNext, &QPushButton::clicked, this, [this] { done(GoToResultNext); });
    connect(BtnPrev, &QPushButton::clicked, this, [this] { done(GoToResultBack); });

    // A change of choice toggles two buttons, the old one off and the new one on. Only the second
    // is acted on, so the controls are updated once, after the new state is in place.
    for (QRadioButton *r : {rbCoor, rbTMA, rbName, rbURI, rbGISCoord, rbGISAddr, rbGISName})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rbTMAClick();
        });
    // The character set is kept in step with the box here and not read at search time. Both start
    // empty and unchecked, so they agree before the first toggle.
    connect(cbIgnoreBlank, &QCheckBox::toggled, this,
            [this](bool on) { IgnoreChars = on ? FindIgnoreCharSet() : QString(); });
    connect(cbGISIgnoreBlank, &QCheckBox::toggled, this,
            [this](bool on) { GISIgnoreChars = on ? FindIgnoreCharSet() : QString(); });
    connect(sbFindTMA, &QPushButton::clicked, this, &TFGoTo::sbFindTMAClick);
    // A street picked, a street entered and an edit of the house number all lead to the same
    // rebuild of the address field.
    sbStreet->OnSelRec = [this](TSelBase *) { streetChanged(); };
    sbStreet->OnNewRec = [this](TSelBase *) { streetChanged(); };
    connect(edHouse, &QLineEdit::textChanged, this, &TFGoTo::streetChanged);

    TTempTmp(this).LoadBounds();
    // FUseGISMap starts as true, so this call is not taken for a repeat and really hides the map
    // page and the tab bar.
    SetUseGISMap(false);
    // Brings the enabled state in line with the radio buttons checked above, whose signals were
    // not connected yet at that time.
    rbTMAClick();
    AfterConstruction();
}

TFGoTo::~TFGoTo()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

// The page in front decides, whatever is checked on the other one.
TFindMode TFGoTo::FindMode() const
{
    return PageControl1->currentWidget() == tsGISMapObj ? fmGISMapObj : fmMnemoComp;
}

void TFGoTo::SetUseGISMap(bool Value)
{
    // A repeated call with the same value leaves the page the user has in front alone.
    if (Value == FUseGISMap)
        return;
    FUseGISMap = Value;
    PageControl1->tabBar()->setVisible(Value);
    PageControl1->setTabVisible(PageControl1->indexOf(tsGISMapObj), Value);
    // FindMode reads the current page, so the elements page must be in front once the map page is
    // gone.
    if (!Value)
        PageControl1->setCurrentWidget(tsMnemoComp);
    setMinimumHeight(Value ? 447 : 428);
}

TFindCriteria TFGoTo::Criteria() const
{
    TFindCriteria c;
    // The name search is the fallback: it is chosen when neither the parameter nor the URI button
    // is checked, so also with rbCoor. The point in seH and seV is not part of the result, and a
    // caller has to look at rbCoor itself.
    c.By = rbTMA->isChecked() ? fbTMA : rbURI->isChecked() ? fbURI : fbName;
    c.TMA = lbTMA->text();
    c.URI = seURI->value();
    c.Name = lbName->text();
    c.WholeString = cbWholeString->isChecked();
    c.CaseSensitive = cbCaseSensitive->isChecked();
    c.IgnoreChars = IgnoreChars;
    return c;
}

int TFGoTo::FindAll(TMyScrollBox *Mnemo, int IFind, TFindDirection Direction)
{
    QString message;
    const int hit = FindAllComp(Mnemo, Criteria(), IFind, Direction, &message);
    // A negative index means no hit, and message then holds the text that FindAllComp left for the
    // user.
    if (hit < 0)
        MessageDlgAtMouse(message, mtInformation, {mbYes}, 0);
    return hit;
}

TGISFindCriteria TFGoTo::GISCriteria() const
{
    TGISFindCriteria c;
    // An address search is the fallback when neither of the other two buttons is checked. All
    // fields are copied whatever the choice, and By tells which of them count.
    c.By = rbGISCoord->isChecked() ? gfbCoord : rbGISName->isChecked() ? gfbName : gfbAddress;
    c.Latitude = seLatitude->ReadValue();
    c.Longitude = seLongitude->ReadValue();
    c.Address = edGISAddr->text();
    c.Name = edGISName->text();
    c.WholeString = cbGISWholeString->isChecked();
    c.CaseSensitive = cbGISCaseSensitive->isChecked();
    c.IgnoreChars = GISIgnoreChars;
    return c;
}

int TFGoTo::FindAllGIS(TMyScrollBox *Mnemo, TGISMap *Map, int IFind, TFindDirection Direction)
{
    // The fields are read once, so the choice tested below and the criteria passed on are the
    // same.
    const TGISFindCriteria criteria = GISCriteria();
    // Going to a point finds no object, so -1 comes back here without a message box. For a caller
    // -1 therefore does not always mean that a search failed.
    if (criteria.By == gfbCoord) {
        GISGoToCoord(Mnemo, Map, criteria);
        return -1;
    }
    QString message, hidden;
    const int hit = FindAllGISObj(Mnemo, Map, criteria, IFind, Direction, &message, &hidden);
    if (hit < 0)
        MessageDlgAtMouse(message, mtInformation, {mbYes}, 0);
    else if (!hidden.isEmpty())
        MessageDlgAtMouse(hidden, mtInformation, {mbOK}, 0);
    return hit;
}

// Derives the state of all search fields from the checked radio buttons and the database
// connection, so it can be called at any time and any number of times.
void TFGoTo::rbTMAClick()
{
    const bool connected = mainConnected();
    // Searching by parameter needs the database, so without it the choice falls back to
    // coordinates. This setChecked toggles rbCoor and so enters this method again. By then rbTMA
    // is off, the inner run skips this step, and the nesting ends at one level.
    if (!connected && rbTMA->isChecked())
        rbCoor->setChecked(true);
    rbTMA->setEnabled(connected);
    BtnNext->setEnabled(rbTMA->isChecked() || rbName->isChecked() || rbURI->isChecked());
    const std::pair<QGroupBox *, QRadioButton *> pairs[] = {
        {gbCoor, rbCoor},         {gbTMA, rbTMA},         {gbName, rbName},      {gbURI, rbURI},
        {gbGISCoord, rbGISCoord}, {gbGISAddr, rbGISAddr}, {gbGISName, rbGISName}};
    // findChildren goes down through all levels, so labels and the inner parts of composite
    // controls follow the radio button too. The group box itself stays enabled.
    for (const auto &[box, radio] : pairs)
        for (QWidget *w : box->findChildren<QWidget *>())
            w->setEnabled(radio->isChecked());
    sbStreet->setEnabled(rbGISAddr->isChecked());
    if (!isVisible())
        return;
    // The field of the search type chosen on the page in front; the other
    // page keeps a choice of its own, and a field out of sight takes no keys.
    // Typing replaces what the field holds.
    const std::pair<QRadioButton *, QWidget *> fields[] = {
        {rbCoor, seH},         {rbTMA, lbTMA},           {rbName, lbName},
        {rbURI, seURI},        {rbGISCoord, seLatitude}, {rbGISAddr, edGISAddr},
        {rbGISName, edGISName}};
    // One button is checked on each page, so two entries can match at a time. The visibility test
    // leaves the one on the page in front, and the loop stops there.
    for (const auto &[radio, field] : fields)
        if (radio->isChecked() && field->isVisible() && field->isEnabled()) {
            // With the Tab reason a line edit selects its whole text on getting the focus, which a
            // plain setFocus does not do.
            field->setFocus(Qt::TabFocusReason);
            break;
        }
}

void TFGoTo::showEvent(QShowEvent *event)
{
    // The connection may have come or gone while the dialog was hidden, so the state is worked out
    // anew at each showing. A widget already counts as visible inside its show event, so the focus
    // is placed as well.
    rbTMAClick();
    TMForm::showEvent(event);
}

void TFGoTo::sbFindTMAClick()
{
    // The chooser is a hook that may be unset, and the button then does nothing.
    const TSelectTMAHook &pick = SelectTMAHook();
    if (!pick)
        return;
    TPickedSignal picked;
    // A cancelled choice leaves both the address and the name label as they were.
    if (!pick(QString(), lbTMA->text(), picked))
        return;
    lbNameTMA->setText(picked.EditNameSelectedTMA);
    lbTMA->setText(picked.SelectedTMA);
}

// Puts street and house together in edGISAddr, the only address field that GISCriteria reads. Text
// typed there by hand lasts until the street or the house changes next.
void TFGoTo::streetChanged()
{
    edGISAddr->setText(GISAddressText(sbStreet->Text(), edHouse->text()));
}

TFGoTo *FGoTo()
{
    // The guarded pointer turns null when the dialog is deleted, so the next call makes a new one
    // and never returns a dead pointer. The dialog is made without a parent, so no window takes it
    // along on closing.
    static QPointer<TFGoTo> dialog;
    if (!dialog)
        dialog = new TFGoTo;
    return dialog;
}
