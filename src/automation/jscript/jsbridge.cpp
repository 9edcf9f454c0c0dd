/*
 * Interrupts the engine out of line, since the header only forward-declares QJSEngine.
 */
#include "automation/jscript/jsbridge.h"

#include <QJSEngine>

void KvJsBridge::SetInterrupted()
{
    m_engine.setInterrupted(true);
}
