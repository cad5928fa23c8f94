#pragma once

#include "utils/decimal.h"

#include <QtCore/QList>

#include <compare>

// An amount of money, always a whole number of cents. Its arithmetic goes through Decimal, so
// 0.1 + 0.2 is 0.3. There is no way in or out by a bare double: Money::of rounds a stored
// value to cents, value() gives it back for records, JSON and the database. A division gives a
// quotient of 8 places (a rate or a share), not an amount; Money::of makes it one.
//   Money total = Money::of(bill.money) + Money::of(fee);
//   bill.money = total.value();
class Money {
public:
    constexpr Money() = default;
    static Money of(double value) { return Money(Decimal::round2(value)); }
    static Money sum(const QList<double>& values) { return Money(Decimal::addM(values)); }

    double value() const { return _value; }
    bool isZero() const { return _value == 0; }
    bool isNegative() const { return _value < 0; }

    Money operator+(Money other) const { return Money(Decimal::add(_value, other._value)); }
    Money operator-(Money other) const { return Money(Decimal::sub(_value, other._value)); }
    Money operator-() const { return Money(_value == 0 ? 0.0 : -_value); }
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    // The amount times a factor (a rate, a count), rounded to cents.
    Money times(double factor) const { return Money(Decimal::multiple(_value, factor)); }
    // The quotient, rounded to 8 places: a share or a rate, not an amount.
    double dividedBy(double divisor) const { return Decimal::div(_value, divisor); }
    double dividedBy(Money divisor) const { return Decimal::div(_value, divisor._value); }
    Money abs() const { return _value < 0 ? -*this : *this; }

    friend bool operator==(Money a, Money b) { return a._value == b._value; }
    friend std::partial_ordering operator<=>(Money a, Money b) { return a._value <=> b._value; }

private:
    explicit constexpr Money(double cents) : _value(cents) {}
    double _value = 0;
};
