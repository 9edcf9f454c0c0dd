#pragma once
// Bounds on what one call of the JavaScript engine's built-ins may make. The engine
// carries out a built-in (a fill, a join, a typed array's constructor) to its end
// without looking at the stop or at the macro's memory, and an allocation it cannot
// have ends the process. Before a macro runs, each built-in that makes a number of
// elements or characters the macro asks for is replaced by a function of the script
// that works that number out from its arguments and refuses a call beyond the bound,
// with the error given, before the built-in runs; the built-in itself then gets the
// arguments as converted, so a macro's valueOf runs once, as it would. The iterators
// step through functions of the script too, so that a spread or Array.from over them
// stays within the engine's stack and answers the stop. Over all of that, every other
// function of the arrays', typed arrays' and texts' built-ins and constructors, Object
// and JSON refuses a receiver or an argument longer than the bound: the engine walks
// what it is given index by index, a slot of its own stack a step, and a function left
// out of a list would end the process on a long sparse array.

#include <QString>

#include <cstdint>

class QJSEngine;

// The most elements one call may make: a filled array's slots cost the engine some
// 30 bytes each while it grows, and filling them a microsecond each, uninterrupted.
inline constexpr int64_t kJsMaxBulkElements = int64_t(1) << 22;
// The most characters one call may make (twice as many bytes).
inline constexpr int64_t kJsMaxBulkCharacters = int64_t(1) << 26;
// The most bytes a typed array or a buffer may have.
inline constexpr int64_t kJsMaxBulkBytes = int64_t(1) << 28;
// The most pieces the engine's own split by a pattern makes: it gathers them where it
// keeps a call's arguments, a few hundred thousand at most; a longer text is split by
// the script, in the same steps.
inline constexpr int64_t kJsNativeSplitPieces = 100000;

struct KvJsBulkBounds {
    int64_t elements = kJsMaxBulkElements;
    int64_t characters = kJsMaxBulkCharacters;
    int64_t bytes = kJsMaxBulkBytes;
    int64_t patternPieces = kJsNativeSplitPieces;
};

// Installs the bounds in the engine's built-ins; a refused call throws an Error whose
// number and description are those given. False, with the engine's message, when they
// could not be installed.
bool InstallBulkGuards(QJSEngine& engine, int32_t errorNumber, const QString& description,
                       QString* failure = nullptr, const KvJsBulkBounds& bounds = {});
