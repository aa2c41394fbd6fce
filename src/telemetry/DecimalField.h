#pragma once

// Decimal numbers as the telemetry dialogs take them: an optional sign,
// digits with at most one separator ("." or ","), nothing else, and a finite
// value. One reader for typed, pasted and stored-to-be text alike.

#include <QStringView>
#include <QValidator>

#include <optional>

class QLineEdit;

// The number, or nothing for any other text (blanks around it are ignored;
// "nan", "inf", exponents and numbers too large for a double are refused).
std::optional<double> ReadDecimal(QStringView Text);

// The field's number, 0 when it holds none.
double DecimalOr0(const QLineEdit *Edit);

// Lets into a field only what can still become such a number, so that typing
// and pasting cannot put anything else there.
class TDecimalValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &Input, int &Pos) const override;
};

// Gives the field the validator.
void SetDecimalField(QLineEdit *Edit);
