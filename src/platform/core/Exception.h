/*
 * Carries a QString message through standard C++ exception handling and gives a macro for deriving
 * named kinds.
 */
#pragma once

// The class library's exception base and the macro that declares its kinds.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    // FUtf8 is made from FMessage, not from the moved-out parameter, so FMessage must stay
    // declared first.
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const { return FMessage; }
    // The pointer stays valid only while this exception lives.
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Constructors are inherited, so each kind takes a message and is also caught as its Base.
#define VCL_EXCEPTION(Name, Base)                                                                            \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
    };

// An ini file that cannot be written.
VCL_EXCEPTION(EIniFileException, Exception)
