#pragma once
// Byte strings written as lists of numbers, for test tables.

#include <QByteArray>

#include <initializer_list>

inline QByteArray ByteString(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
