#include "telemetry/DecimalField.h"

#include <QLineEdit>

#include <cmath>

namespace
{

struct TShape {
    bool Valid = false; // sign, digits and one separator at most
    int Digits = 0;
    QString Plain; // with "." as the separator
};

TShape shapeOf(QStringView Text)
{
    TShape s;
    const QStringView t = Text.trimmed();
    int separators = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            ++s.Digits;
            s.Plain += c;
        } else if (c == u'.' || c == u',') {
            if (++separators > 1)
                return s;
            s.Plain += u'.';
        } else if ((c == u'+' || c == u'-') && i == 0) {
            s.Plain += c;
        } else {
            return s;
        }
    }
    s.Valid = true;
    return s;
}

} // namespace

std::optional<double> ReadDecimal(QStringView Text)
{
    const TShape s = shapeOf(Text);
    if (!s.Valid || s.Digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = s.Plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double DecimalOr0(const QLineEdit *Edit)
{
    return ReadDecimal(Edit->text()).value_or(0);
}

QValidator::State TDecimalValidator::validate(QString &Input, int &) const
{
    if (Input.trimmed().isEmpty())
        return Acceptable; // an empty field stores no number
    const TShape s = shapeOf(Input);
    if (!s.Valid)
        return Invalid;
    if (s.Digits == 0)
        return Intermediate; // a sign or a separator typed first
    return ReadDecimal(Input) ? Acceptable : Invalid;
}

void SetDecimalField(QLineEdit *Edit)
{
    Edit->setValidator(new TDecimalValidator(Edit));
}
