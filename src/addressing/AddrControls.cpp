#include "addressing/AddrControls.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    auto *l = new QVBoxLayout(this);
    int i = 0;
    for (const QString &t : items) {
        auto *b = new QRadioButton(t, this);
        b->setObjectName(QStringLiteral("%1_%2").arg(caption.trimmed()).arg(i));
        FGroup->addButton(b, i++);
        l->addWidget(b);
    }
    connect(FGroup, &QButtonGroup::idClicked, this, [this] { Q_EMIT Clicked(); });
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = FGroup->button(index))
        b->setChecked(true);
    else if (QAbstractButton *c = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        c->setChecked(false);
        FGroup->setExclusive(true);
    }
}

int TRadioGroup::Count() const
{
    return int(FGroup->buttons().size());
}

QValidator::State TDecimalDigits::validate(QString &input, int &) const
{
    for (QChar c : input)
        if (c < u'0' || c > u'9')
            return Invalid;
    return Acceptable;
}

QValidator::State THexDigits::validate(QString &input, int &) const
{
    input = input.toUpper();
    for (QChar c : input)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return Invalid;
    return Acceptable;
}

int HexPart(const QString &text, int from, int len)
{
    if (from < 1 || from + len - 1 > text.size())
        return 0;
    bool ok = false;
    const int v = int(text.mid(from - 1, len).toUInt(&ok, 16));
    return ok ? v : 0;
}

QString HexField(qint64 value, int width)
{
    const quint64 mask = width >= 16 ? ~0ULL : ((1ULL << (4 * width)) - 1);
    return QString::number(quint64(value) & mask, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}
