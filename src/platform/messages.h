#pragma once
// Error boxes and formatted message boxes, all shown through CurrentHost().

#include <QString>
#include <QtGlobal>

// Message box of string-table text `id`, error icon.
void ShowErrorMessage(int id);
// Error box of the prefix followed directly by the system's text for an errno value.
void ShowSystemErrorMessage(const QString& prefix, int errorCode);
// The system's text for an errno value.
QString FormatSystemErrorText(int errorCode);
// Message box (OK, no icon) of the printf-formatted text ("%s" takes UTF-8), cut at
// 511 characters. Returns the button chosen.
int MessageBoxFormat(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
