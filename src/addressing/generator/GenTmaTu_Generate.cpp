// The generators of the window's pages and the element values they take
// and give.

#include "addressing/generator/GenTmaTu.h"
#include "addressing/generator/GenTmaTu_Generators.h"

#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenMasks.h"
#include "addressing/generator/GenRead.h"
#include "addressing/generator/GenSave.h"
#include "elements/model/MyComp.h"
#include "foundation/BtnStringGrid.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>

// Fills the window's grid from typed masks and ranges, gives new codes to rows whose first column
// is blank, and carries numbers between the grid and the elements behind its rows. StringGrid1 is
// the state these operations share, with rows counted from 1. A page is first turned into a set of
// widget names, and the values read from those widgets go to the generator chosen for that page.
// Code generation and value transfer then work on whatever rows the grid holds at that moment.
void TLGenTmaTu::runGenerator(TGenPage Page)
{
    const TGeneratorNames &n = *generatorOf(Page);
    auto counter = [this](const TCounterNames &c) {
        return ReadCounter(edit(c.From)->text(), edit(c.To)->text(), edit(c.Step)->text(),
                           check(c.Box)->isChecked());
    };
    const QString mask = edit(n.Mask)->text();
    TGenCounter code;
    // A page without a code box has a null name here, so the name is tested before the widget is
    // looked up.
    const bool useCode = n.CodeBox && check(n.CodeBox)->isChecked();
    if (useCode)
        code = ReadCounter(edit(n.CodeFrom)->text(), edit(n.CodeTo)->text(), edit(n.CodeStep)->text(), true);
    // The counters are read inside the cases, so a page with no case here never looks up its range
    // fields. The generators get a null pointer when no code counter is wanted.
    switch (Page) {
    case gpHardTMA:
        GenerateHardTMA(StringGrid1, mask, counter(n.Hash), counter(n.At), useCode ? &code : nullptr);
        break;
    case gpTU:
        GenerateTwoCounters(StringGrid1, mask, counter(n.Hash), counter(n.At), RadioGroup1->checkedId());
        break;
    case gpIndTU:
        GenerateTwoCounters(StringGrid1, mask, counter(n.Hash), counter(n.At), 0);
        break;
    case gpIndic:
        GenerateOneCounter(StringGrid1, mask, counter(n.Hash), useCode ? &code : nullptr,
                           edit("Edit13")->text());
        break;
    case gpHardInd:
        GenerateOneCounter(StringGrid1, mask, counter(n.Hash), useCode ? &code : nullptr, QString());
        break;
    default:
        break;
    }
}

// Both ends are rewritten in place under the same box state, so the two fields stay in one
// notation.
void TLGenTmaTu::convertRange(QCheckBox *Box, QLineEdit *From, QLineEdit *To)
{
    for (QLineEdit *e : {From, To})
        e->setText(ConvertRangeText(e->text(), Box->isChecked()));
}

void TLGenTmaTu::GenerateTmaCodes()
{
    QLineEdit *prefixEdit = edit("Edit33");
    prefixEdit->setText(NormalizeTmaPrefix(prefixEdit->text()));
    const QString prefix = prefixEdit->text();
    // The codes already in the grid are passed along with each request, and every new code is
    // appended below, so that later rows are checked against it too.
    QString list = GetTmaList(StringGrid1);
    int start = 0;
    const QString kind = edit("Edit32")->text(), cpText = edit("Edit34")->text(),
                  obj = edit("Edit35")->text();
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
        if (!GenCell(StringGrid1, 1, r).trimmed().isEmpty())
            continue;
        // Parsed only once a blank row is found, so a full grid raises no message about this
        // field.
        bool ok = false;
        const int cp = cpText.trimmed().toInt(&ok);
        if (!ok) {
            MessageDlgAtMouse(QStringLiteral("'%1' is not a valid integer value").arg(cpText), mtError,
                              {mbOK}, 0);
            return;
        }
        QString code;
        try {
            NewTmaCode(prefix, cp, list, code, start, check("CheckBox14")->isChecked());
        } catch (const std::exception &e) {
            MessageDlgAtMouse(QString::fromStdString(e.what()), mtError, {mbOK}, 0);
            return;
        }
        // An empty code ends the whole run; rows filled before it keep their codes.
        if (code.isEmpty())
            return;
        SetGenCell(StringGrid1, 1, r, code);
        list += QStringLiteral(",'") + code + QLatin1Char('\'');
        if (!kind.trimmed().isEmpty())
            SetGenCell(StringGrid1, 7, r, kind);
        if (!cpText.trimmed().isEmpty())
            SetGenCell(StringGrid1, 8, r, cpText);
        if (!obj.trimmed().isEmpty())
            SetGenCell(StringGrid1, 9, r, obj);
        // The next search starts just after the number in this code. With CPIsNumber set,
        // "12000345" yields "000345", so start becomes 346; otherwise the three characters from
        // index 5 are used.
        start = (CPIsNumber ? code.mid(2, 6) : code.mid(5, 3)).toInt() + 1;
    }
}

void TLGenTmaTu::GenerateCurrentRowTma()
{
    // currentRow counts from 0 and is -1 with no selection, which gives 0 here and is turned away
    // below.
    const int r = StringGrid1->currentRow() + 1;
    if (r < 1 || !GenCell(StringGrid1, 1, r).trimmed().isEmpty())
        return;
    bool ok = false;
    const int cp = edit("Edit34")->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    QString code;
    try {
        NewTmaCode(edit("Edit33")->text(), cp, GetTmaList(StringGrid1), code, 0, false);
    } catch (const std::exception &e) {
        MessageDlgAtMouse(QString::fromStdString(e.what()), mtError, {mbOK}, 0);
        return;
    }
    SetGenCell(StringGrid1, 1, r, code);
    // Unlike the run over all rows, these three cells are overwritten even when the fields are
    // blank.
    SetGenCell(StringGrid1, 7, r, edit("Edit32")->text());
    SetGenCell(StringGrid1, 8, r, edit("Edit34")->text());
    SetGenCell(StringGrid1, 9, r, edit("Edit35")->text());
}

void TLGenTmaTu::elementValues(int Col, bool FromElement)
{
    // Every row's element is checked first: a row the user added stops nothing halfway.
    if (FirstRowWithoutIndex(StringGrid1))
        return;
    if (!FromElement)
        for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
            const QString t = GenCell(StringGrid1, Col, r);
            bool ok = true;
            if (!t.isEmpty())
                t.trimmed().toDouble(&ok);
            if (!ok) {
                MessageDlgAtMouse(
                    QStringLiteral("Строка %1: «%2» не число.\r\nНичего не изменено.").arg(r).arg(t), mtError,
                    {mbOK}, 0);
                return;
            }
        }
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
        auto *live = dynamic_cast<TMyCompLive *>(GenRowElement(StringGrid1, sel(), r));
        if (FromElement) {
            // Column 5 is cleared first because only elements whose TMA starts with '0' refill it;
            // column 4 takes the value of any live element.
            if (Col == 5)
                SetGenCell(StringGrid1, 5, r, QString());
            if (live && (Col == 4 || (!live->TMA().isEmpty() && live->TMA().startsWith(QLatin1Char('0')))))
                SetGenCell(StringGrid1, Col, r, QString::number(live->OwnValue(), 'g', QLocale::FloatingPointShortest));
        } else if (live && !GenCell(StringGrid1, Col, r).isEmpty()) {
            live->SetOwnValue(GenCell(StringGrid1, Col, r).trimmed().toDouble());
        }
    }
}
