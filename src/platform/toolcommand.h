#pragma once
// The command of a developer tool run so that nothing it throws ends the process on
// an uncaught exception: what the program would say for it is printed on standard
// error and the tool exits 1, as for any refusal.

#include "platform/exceptions.h"
#include "platform/fileerrors.h"

#include <cstdio>
#include <exception>
#include <new>

template <class Command>
int RunToolCommand(Command command)
{
    QString text;
    try {
        return command();
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("メモリが足りません。");
    } catch (const MemoryException&) {
        text = QStringLiteral("メモリが足りません。");
    } catch (const FileException& e) {
        text = FormatFileReadErrorText(e);
    } catch (const KvException& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}
