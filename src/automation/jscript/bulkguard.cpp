/*
 * Bounds what one call of a JavaScript built-in may read, make or allocate, so that a huge request
 * ends in a catchable error rather than in a call that nothing stops. InstallBulkGuards hands an
 * embedded script one object with the bounds, the error's number and text, and the ranges from
 * NonStarterClass. The script first takes the engine's own functions into its closure, then puts
 * guards in front of the costly ones, and last wraps the functions of those objects, guards
 * included, in a general length check. It takes the built-ins as it finds them, so it has to run
 * before any macro.
 */
#include "automation/jscript/bulkguard.h"

#include <QJSEngine>
#include <QJSValue>

namespace {

// The function that installs the guards, called with the bounds and the global object
// as this. It keeps what it needs of the engine's built-ins (Reflect.apply, the
// originals) in its own closure, where a macro that replaces them later cannot reach.
constexpr char kBulkGuards[] = R"JS(
(function (limits) {
    'use strict';
    var global = this;
    var apply = Reflect.apply;
    var construct = Reflect.construct;
    var defineProperty = Object.defineProperty;
    var getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor;
    var getOwnPropertyNames = Object.getOwnPropertyNames;
    var getOwnPropertySymbols = Object.getOwnPropertySymbols;
    var getPrototypeOf = Object.getPrototypeOf;
    var setPrototypeOf = Object.setPrototypeOf;
    var isArray = Array.isArray;
    var floor = Math.floor;
    var ObjectConstructor = Object;
    var ErrorConstructor = Error;
    var TypeErrorConstructor = TypeError;
    var iteratorSymbol = Symbol.iterator;
    var spreadableSymbol = Symbol.isConcatSpreadable;
    var maxElements = limits.elements;
    var maxCharacters = limits.characters;
    var maxBytes = limits.bytes;
    // The longest text a number prints as ("-1.2345678901234567e-308").
    var numberCharacters = 25;
    // The most elements of an array-like the guards read one by one, of an iterable
    // stepped through, and of one whose elements a typed array's from also converts (the
    // costs are with Array.from below).
    var readElements = maxElements / 8;
    var steppedElements = maxElements / 16;
    var convertedElements = maxElements / 32;

    function refuse() {
        var error = new ErrorConstructor(limits.message);
        error.number = limits.number;
        error.description = limits.message;
        throw error;
    }

    function own(object, key) {
        return getOwnPropertyDescriptor(object, key).value;
    }
    function getter(object, key) {
        return getOwnPropertyDescriptor(object, key).get;
    }
    // The engine's own functions that the guards call, taken before any is wrapped.
    var arrayJoin = own(Array.prototype, 'join');
    var objectKeys = own(Object, 'keys');
    var engineStringify = own(JSON, 'stringify');
    var stringReplace = own(String.prototype, 'replace');
    var stringSlice = own(String.prototype, 'slice');
    var reflectGet = Reflect.get;
    var ProxyConstructor = Proxy;
    var ArrayConstructor = Array;

    // The conversions of the built-ins, done once here, so that the built-in gets their
    // results and a valueOf or toString of the macro runs once, as it would.
    function toInteger(value) {
        var n = +value;
        if (n !== n)
            return 0;
        if (n === Infinity || n === -Infinity)
            return n;
        return n < 0 ? -floor(-n) : floor(n);
    }
    function toLength(value) {
        var n = toInteger(value);
        return n <= 0 ? 0 : n < 9007199254740991 ? n : 9007199254740991;
    }
    function toUint32(value) {
        var n = toInteger(value);
        if (n === Infinity || n === -Infinity)
            return 0;
        n %= 4294967296;
        return n < 0 ? n + 4294967296 : n;
    }
    function relativeIndex(value, length) {
        var n = toInteger(value);
        if (n < 0)
            return n + length > 0 ? n + length : 0;
        return n < length ? n : length;
    }
    function toText(value) {
        return `${value}`;
    }
    function toObject(value) {
        if (value === undefined || value === null)
            throw new TypeErrorConstructor('Cannot convert undefined or null to object');
        return ObjectConstructor(value);
    }
    function isObject(value) {
        return value !== null && (typeof value === 'object' || typeof value === 'function');
    }
    function lengthOf(object) {
        return isArray(object) ? object.length : toLength(object.length);
    }

    // Replaces a built-in method by a guard made from it, keeping its name, length and
    // attributes. A method definition, as the built-ins, cannot be called with new.
    function guard(object, key, make) {
        var descriptor = getOwnPropertyDescriptor(object, key);
        var original = descriptor.value;
        var guarded = make(original);
        defineProperty(guarded, 'name', {value: original.name, configurable: true});
        defineProperty(guarded, 'length', {value: original.length, configurable: true});
        descriptor.value = guarded;
        defineProperty(object, key, descriptor);
        return guarded;
    }

    var TypedArray = getPrototypeOf(Int8Array);
    var typedArrayLength = getter(TypedArray.prototype, 'length');
    var bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
    var sharedBufferLength = typeof SharedArrayBuffer === 'function'
                                 ? getter(SharedArrayBuffer.prototype, 'byteLength') : undefined;
    var isView = ArrayBuffer.isView;
    // The elements of a typed array; -1 for anything else. Asked of the view first, as
    // an exception caught for every ordinary object would cost each call far more.
    function typedLength(value) {
        if (!isObject(value) || !isView(value))
            return -1;
        try {
            return apply(typedArrayLength, value, []);
        } catch (e) {
            return -1;
        }
    }
    function isBuffer(value) {
        if (!isObject(value))
            return false;
        for (var i = 0; i < 2; ++i) {
            var length = i === 0 ? bufferLength : sharedBufferLength;
            if (length === undefined)
                continue;
            try {
                apply(length, value, []);
                return true;
            } catch (e) {
            }
        }
        return false;
    }
    var stringValueOf = own(String.prototype, 'valueOf');
    // The characters of a String object; -1 for anything else.
    function stringObjectLength(value) {
        if (!isObject(value) || getOwnPropertyDescriptor(value, 'length') === undefined)
            return -1;
        try {
            return apply(stringValueOf, value, []).length;
        } catch (e) {
            return -1;
        }
    }

    // The characters that joining the elements 0 to length - 1 of object with separators
    // of separatorLength makes, refusing beyond the bound: a string's own length, a number's
    // printed length, nothing for an object, whose own toString is the macro's code and is
    // watched as it runs.
    function boundJoined(object, length, separatorLength, numberText) {
        if (length > maxElements)
            refuse();
        var total = length > 0 ? (length - 1) * separatorLength : 0;
        if (total > maxCharacters)
            refuse();
        var numbers = 0;
        for (var k = 0; k < length; ++k) {
            var element = object[k];
            if (typeof element === 'string')
                total += element.length;
            else if (typeof element === 'number')
                ++numbers;
            else if (typeof element === 'boolean')
                total += 5;
            if (total > maxCharacters)
                refuse();
        }
        if (total + numbers * numberCharacters <= maxCharacters)
            return;
        for (k = 0; k < length; ++k) {
            element = object[k];
            if (typeof element === 'number') {
                total += numberText(element).length;
                if (total > maxCharacters)
                    refuse();
            }
        }
    }

    // ---- Iteration. A spread or Array.from steps through an iterator inside the engine,
    // which then neither watches its own stack nor answers the stop; a step that is a
    // call of a function of the script does both.
    var iteratorPrototypes = [getPrototypeOf([][iteratorSymbol]()), getPrototypeOf(''[iteratorSymbol]()),
                              getPrototypeOf(new Map()[iteratorSymbol]()), getPrototypeOf(new Set()[iteratorSymbol]()),
                              getPrototypeOf(getPrototypeOf((function* () {})()))];
    for (var i = 0; i < iteratorPrototypes.length; ++i) {
        guard(iteratorPrototypes[i], 'next', function (next) {
            return ({next() { return apply(next, this, arguments); }}).next;
        });
    }
    // An array's iterator over more elements than a bulk call may make.
    var ArrayPrototype = Array.prototype;
    var guardedValues = guard(ArrayPrototype, 'values', function (values) {
        return ({values() {
            if (isArray(this) && this.length > maxElements)
                refuse();
            return apply(values, this, arguments);
        }}).values;
    });
    defineProperty(ArrayPrototype, iteratorSymbol, {value: guardedValues, writable: true, configurable: true});
    ['keys', 'entries'].forEach(function (key) {
        guard(ArrayPrototype, key, function (method) {
            return ({method() {
                if (isArray(this) && this.length > maxElements)
                    refuse();
                return apply(method, this, arguments);
            }}).method;
        });
    });

    // ---- Arrays.
    // The first and the end index of a call over object's elements from start to end,
    // as the built-in works them out; refused when more than the bound.
    function boundRange(object, start, end) {
        var length = lengthOf(object);
        var range = [relativeIndex(start, length), end === undefined ? length : relativeIndex(end, length)];
        if (range[1] - range[0] > maxElements)
            refuse();
        return range;
    }
    var filledPiece = 65536;
    guard(ArrayPrototype, 'fill', function (fill) {
        return ({fill(value, start, end) {
            var object = toObject(this);
            var range = boundRange(object, start, end);
            var k = range[0];
            var last = range[1];
            // An array in pieces, each a call of the engine's own fill, so that the stop is
            // seen between two: the engine fills a sparse array (one with an element far
            // beyond the others) in a microsecond or more an element, the more the longer
            // it is (4,194,304 took 7.6 s in one call).
            if (isArray(object)) {
                for (var at = k; at < last; at += filledPiece)
                    apply(fill, object, [value, at, last - at > filledPiece ? at + filledPiece : last]);
                return object;
            }
            // Any other object one element at a time, as the built-in would.
            for (; k < last; ++k)
                object[k] = value;
            return object;
        }}).fill;
    });
    guard(ArrayPrototype, 'slice', function (slice) {
        return ({slice(start, end) {
            var object = toObject(this);
            return apply(slice, object, boundRange(object, start, end));
        }}).slice;
    });
    guard(ArrayPrototype, 'splice', function (splice) {
        return ({splice(start, deleteCount) {
            var object = toObject(this);
            var length = lengthOf(object);
            var k = relativeIndex(start, length);
            var removed = arguments.length === 0 ? 0 : arguments.length === 1 ? length - k : toInteger(deleteCount);
            removed = removed < 0 ? 0 : removed < length - k ? removed : length - k;
            var inserted = arguments.length > 2 ? arguments.length - 2 : 0;
            if (removed > maxElements || (inserted !== removed && length - k - removed > maxElements))
                refuse();
            var args = [k, removed];
            for (var i = 2; i < arguments.length; ++i)
                args[i] = arguments[i];
            return apply(splice, object, args);
        }}).splice;
    });
    // An item concat spreads counts its length, any other one; an array-like it spreads
    // is handed on with its length as read here.
    guard(ArrayPrototype, 'concat', function (concat) {
        return ({concat() {
            var items = [toObject(this)];
            for (var i = 0; i < arguments.length; ++i)
                items[i + 1] = arguments[i];
            var count = 0;
            for (i = 0; i < items.length; ++i) {
                var item = items[i];
                var spreadable = isObject(item) ? item[spreadableSymbol] : false;
                if (spreadable !== undefined ? !spreadable : !isArray(item)) {
                    ++count;
                    continue;
                }
                var length = lengthOf(item);
                count += length;
                if (count > maxElements)
                    refuse();
                if (!isArray(item))
                    items[i] = pinned(item, length);
            }
            if (count > maxElements)
                refuse();
            var args = [];
            for (i = 1; i < items.length; ++i)
                args[i - 1] = items[i];
            return apply(concat, items[0], args);
        }}).concat;
    });
    // The arrays being joined: an array met again inside itself joins as nothing, as
    // other engines do, where this one's would recurse without end.
    var joining = [];
    function joinGuarded(object, run) {
        for (var i = 0; i < joining.length; ++i) {
            if (joining[i] === object)
                return '';
        }
        joining[joining.length] = object;
        try {
            return run();
        } finally {
            joining.length -= 1;
        }
    }
    // An array-like's elements, its length read once and each element once, for the
    // engine's own join to read: the engine would read the length again.
    // A String object's or a typed array's length cannot change: they are joined as they
    // are. Any other is copied, an eighth of the elements a call may make otherwise (a
    // copy of a text's characters takes some 80 bytes each).
    function elementsOf(object, length) {
        if (isArray(object) || stringObjectLength(object) >= 0 || typedLength(object) >= 0)
            return object;
        if (length > readElements)
            refuse();
        var elements = [];
        for (var k = 0; k < length; ++k)
            elements[k] = object[k];
        return elements;
    }
    guard(ArrayPrototype, 'join', function (join) {
        return ({join(separator) {
            var object = toObject(this);
            var length = lengthOf(object);
            var text = separator === undefined ? ',' : toText(separator);
            if (length > maxElements || (length > 0 ? (length - 1) * text.length : 0) > maxCharacters)
                refuse();
            return joinGuarded(object, function () {
                var elements = elementsOf(object, length);
                boundJoined(elements, length, text.length, toText);
                return apply(join, elements, [text]);
            });
        }}).join;
    });
    var numberToLocaleString = own(Number.prototype, 'toLocaleString');
    function localeNumberText(number) {
        return apply(numberToLocaleString, number, []);
    }
    guard(ArrayPrototype, 'toLocaleString', function (toLocaleString) {
        return ({toLocaleString() {
            var object = toObject(this);
            var length = lengthOf(object);
            var args = arguments;
            return joinGuarded(object, function () {
                var elements = elementsOf(object, length);
                boundJoined(elements, length, 1, localeNumberText);
                return apply(toLocaleString, elements, args);
            });
        }}).toLocaleString;
    });
    // A sort without a function to compare turns both elements into texts at each of its
    // some twenty comparisons an element (65,536 numbers took 1.3 s, a million half a
    // minute), in one call that nothing stops: it may sort a hundred-and-twenty-eighth of
    // the elements a call may make otherwise. With a function it calls that function
    // each time (a million elements 0.7 s): a quarter.
    guard(ArrayPrototype, 'sort', function (sort) {
        return ({sort(comparefn) {
            var object = toObject(this);
            if (comparefn === undefined || typeof comparefn === 'function') {
                if (lengthOf(object) > (comparefn === undefined ? maxElements / 128 : maxElements / 4))
                    refuse();
            }
            return apply(sort, object, arguments);
        }}).sort;
    });
    function isConstructor(value) {
        try {
            construct(function () {}, [], value);
            return true;
        } catch (e) {
            return false;
        }
    }
    // What a from may make: an array-like is read by the guards, a script's step an
    // element (a million 1.2 s, called back 1.8 s), an eighth of the elements a call may
    // make otherwise; anything else steps through the guarded next, some 4 µs a step (a
    // million elements of an array 3.4 s), a sixteenth; a typed array's from converts
    // each element too (a million 5.6 s), a thirty-second.
    guard(Array, 'from', function (from) {
        return ({from(items, mapFn, thisArg) {
            if (items !== undefined && items !== null) {
                var count = 0;
                if (typeof items === 'string' || isArray(items)) {
                    count = items.length;
                } else if (stringObjectLength(items) >= 0) {
                    count = stringObjectLength(items);
                } else if (typedLength(items) >= 0) {
                    count = typedLength(items);
                } else if (isObject(items) && (items[iteratorSymbol] === undefined || items[iteratorSymbol] === null)
                           && (mapFn === undefined || typeof mapFn === 'function')) {
                    // An array-like is read here, its length once and then each element,
                    // as the engine would: the engine would read the length again, and
                    // one that answers more the second time made it fill without bound.
                    count = toLength(items.length);
                    if (count > readElements)
                        refuse();
                    var made = this !== ArrayConstructor && isConstructor(this) ? construct(this, [count])
                                                                                : new ArrayConstructor(count);
                    for (var k = 0; k < count; ++k) {
                        var value = items[k];
                        defineProperty(made, k, {value: mapFn === undefined ? value : apply(mapFn, thisArg, [value, k]),
                                                 writable: true, enumerable: true, configurable: true});
                    }
                    made.length = count;
                    return made;
                }
                // Any other iterable takes its steps through the guarded next.
                if (count > steppedElements)
                    refuse();
            }
            return apply(from, this, arguments);
        }}).from;
    });

    // ---- JSON. The engine's stringify makes each array's and object's text out of its
    // members' texts, so that a nesting copies the text inside it once at each level (a
    // thousand arrays one inside another, with a gap of ten, took two minutes), and it
    // writes a control character as six: four texts of 2^26 of them took the process
    // past 9 GB. It is carried out here instead, as the engine does it (toJSON, then the
    // replacer, called on a holder of its own; a property list read and then not used;
    // an array by its elements, a hole as null; anything else by its own enumerable
    // keys; each string and number as the engine's own stringify writes it), into one
    // list of pieces joined at the end. What it writes is counted before each string,
    // whose escapes are counted first where it might pass the bound. Each value it
    // visits costs it some 3 µs, an element of a typed array 7 (a million took 6.7 s):
    // it visits a sixteenth of the elements a call may make otherwise.
    var jsonValues = maxElements / 16;
    var ObjectPrototype = Object.prototype;
    var NumberPrototype = Number.prototype;
    var BooleanPrototype = Boolean.prototype;
    var numberValueOf = own(NumberPrototype, 'valueOf');
    var MapConstructor = Map;
    var mapHas = own(Map.prototype, 'has');
    var mapSet = own(Map.prototype, 'set');
    var mapDelete = own(Map.prototype, 'delete');
    var booleanValueOf = own(BooleanPrototype, 'valueOf');
    var unescapedRuns = /[^\u0000-\u001f"\\]+/g;
    var notShortEscapes = /[^\b\t\n\f\r"\\]+/g;
    var circularMessage = (function () {
        var circle = [];
        circle[0] = circle;
        try {
            apply(engineStringify, JSON, [circle]);
        } catch (e) {
            return e.message;
        }
        return '';
    })();
    // What a Number, String or Boolean object holds, found without the macro's code, as
    // the engine unwraps it; any other value as it is.
    function unwrapped(value) {
        if (!isObject(value) || isArray(value))
            return value;
        var prototype = getPrototypeOf(value);
        if (prototype === ObjectPrototype || prototype === null)
            return value;
        var holders = prototype === NumberPrototype ? [numberValueOf] : prototype === String.prototype ? [stringValueOf]
                      : prototype === BooleanPrototype ? [booleanValueOf] : [numberValueOf, stringValueOf, booleanValueOf];
        for (var i = 0; i < holders.length; ++i) {
            try {
                return apply(holders[i], value, []);
            } catch (e) {
            }
        }
        return value;
    }
    function stringifyGuarded(value, replacer, space) {
        var replacerFunction = typeof replacer === 'function' ? replacer : undefined;
        if (replacerFunction === undefined && isArray(replacer)) {
            var listLength = replacer.length;
            for (var i = 0; i < listLength; ++i) {
                var item = replacer[i];
                if (isObject(item) && typeof unwrapped(item) !== 'object' && typeof unwrapped(item) !== 'boolean')
                    toText(item);
            }
        }
        var gap = '';
        var spacing = unwrapped(space);
        if (typeof spacing === 'number') {
            // As the engine makes it: more than ten is ten, and past a 32-bit number none.
            var spaces = toInteger(spacing);
            if (spaces >= 1 && spaces < 2147483648)
                gap = apply(stringSlice, '          ', [0, spaces < 10 ? spaces : 10]);
        } else if (typeof spacing === 'string') {
            gap = apply(stringSlice, spacing, [0, 10]);
        }
        var pieces = [];
        var piece = [];
        var written = 0;
        var visited = -1;   // the values inside the one given
        function write(text) {
            written += text.length;
            if (written > maxCharacters)
                refuse();
            piece[piece.length] = text;
            if (piece.length === 4096) {
                pieces[pieces.length] = apply(arrayJoin, piece, ['']);
                piece = [];
            }
        }
        function quote(text) {
            if (written + 6 * text.length + 2 > maxCharacters) {
                var escaped = apply(stringReplace, text, [unescapedRuns, '']);
                var short = apply(stringReplace, escaped, [notShortEscapes, '']).length;
                if (written + text.length + 2 + short + 5 * (escaped.length - short) > maxCharacters)
                    refuse();
            }
            return apply(engineStringify, JSON, [text]);
        }
        // The value written for a member: its toJSON, then the replacer, then unwrapped.
        // An element's key is its index, made a text only where a function is given it.
        function prepared(key, member) {
            if (++visited > jsonValues)
                refuse();
            if (isObject(member)) {
                var toJSON = member.toJSON;
                if (typeof toJSON === 'function')
                    member = apply(toJSON, member, [toText(key)]);
            }
            if (replacerFunction !== undefined) {
                var holder = {};
                holder[''] = member;
                member = apply(replacerFunction, holder, [toText(key), member]);
            }
            return isObject(member) ? unwrapped(member) : member;
        }
        function writable(member) {
            return member !== undefined && typeof member !== 'function' && typeof member !== 'symbol';
        }
        // The arrays and objects being written, innermost last, each with its members
        // still to write (iterated here, so that no nesting is too deep for the script's
        // own stack) and the same kept in a map for the engine's check of a circle.
        var open = [];
        var inside = new MapConstructor();
        // The engine's map looks through its keys one by one, as the engine's own check
        // of a circle looks through the values open around it: what those looks cost, the
        // open values summed over each value begun, is bounded, so that a nesting
        // thousands deep is refused where it would take the script minutes (the engine's
        // own stringify ends its stack a thousand or so deep).
        var looked = 0;
        var mostLooked = jsonValues * 64;
        function begin(member) {
            if (member === null) {
                write('null');
            } else if (typeof member === 'boolean') {
                write(member ? 'true' : 'false');
            } else if (typeof member === 'string') {
                write(quote(member));
            } else if (typeof member === 'number') {
                write(member === member && member !== Infinity && member !== -Infinity ? toText(member) : 'null');
            } else {
                looked += open.length;
                if (looked > mostLooked)
                    refuse();
                if (apply(mapHas, inside, [member]))
                    throw new TypeErrorConstructor(circularMessage);
                var outer = open.length > 0 ? open[open.length - 1].indent : '';
                var frame = {object: member, index: 0, members: 0, outer: outer, indent: outer + gap};
                if (isArray(member)) {
                    frame.length = member.length;
                    if (visited + frame.length > jsonValues)
                        refuse();
                    write(frame.length === 0 || gap === '' ? '[' : '[\n' + frame.indent);
                } else {
                    if (ownKeyCount(member) > jsonValues)
                        refuse();
                    frame.keys = apply(objectKeys, ObjectConstructor, [member]);
                    frame.length = frame.keys.length;
                }
                frame.separator = gap === '' ? ',' : ',\n' + frame.indent;
                open[open.length] = frame;
                apply(mapSet, inside, [member, true]);
            }
        }
        function end(frame) {
            if (frame.keys === undefined)
                write(frame.length === 0 || gap === '' ? ']' : '\n' + frame.outer + ']');
            else
                write(frame.members === 0 ? '{}' : gap === '' ? '}' : '\n' + frame.outer + '}');
            apply(mapDelete, inside, [frame.object]);
            open.length -= 1;
        }
        function writeAll(root) {
            begin(root);
            while (open.length > 0) {
                var frame = open[open.length - 1];
                if (frame.index === frame.length) {
                    end(frame);
                    continue;
                }
                var i = frame.index++;
                if (frame.keys === undefined) {
                    if (i > 0)
                        write(frame.separator);
                    var element = i in frame.object ? prepared(i, frame.object[i]) : undefined;
                    if (writable(element))
                        begin(element);
                    else
                        write('null');
                } else {
                    var key = frame.keys[i];
                    var member = prepared(key, frame.object[key]);
                    if (!writable(member))
                        continue;
                    write(frame.members++ > 0 ? frame.separator : gap === '' ? '{' : '{\n' + frame.indent);
                    write(quote(key));
                    write(gap === '' ? ':' : ': ');
                    begin(member);
                }
            }
        }
        var root = prepared('', value);
        if (!writable(root))
            return undefined;
        writeAll(root);
        pieces[pieces.length] = apply(arrayJoin, piece, ['']);
        return apply(arrayJoin, pieces, ['']);
    }
    guard(JSON, 'stringify', function (stringify) {
        return ({stringify(value, replacer, space) {
            return stringifyGuarded(value, replacer, space);
        }}).stringify;
    });
    // A text parses into a value for each comma, colon or opening bracket, or fewer (those
    // inside strings are counted too); the engine's parse ended the process at 1.4 million
    // values (350,000 took 0.2 s): it may make a sixteenth of the elements a call may
    // make otherwise.
    var notOpening = /[^,:[{]+/g;
    var parsedValues = maxElements / 16;
    guard(JSON, 'parse', function (parse) {
        return ({parse(text) {
            var source = toText(text);
            if (source.length >= parsedValues && apply(stringReplace, source, [notOpening, '']).length >= parsedValues)
                refuse();
            var args = [source];
            for (var i = 1; i < arguments.length; ++i)
                args[i] = arguments[i];
            return apply(parse, JSON, args);
        }}).parse;
    });

    // ---- The own keys of an array, a typed array or a String object: one string each.
    function ownKeyCount(value) {
        if (typeof value === 'string')
            return value.length;
        if (!isObject(value))
            return 0;
        if (isArray(value))
            return value.length;
        var count = typedLength(value);
        return count >= 0 ? count : stringObjectLength(value);
    }
    // Each by what a key costs, so that a call stays well under a second or two: the
    // engine makes a million keys of a text in some 1.3 s and their values in 1 s (a
    // sixteenth of the elements a call may make otherwise, an eighth), their entries in
    // 3.5 s and 340 MB, a quarter of a million descriptors in 0.6 s (a sixteenth), and
    // looks through all the keys for the symbols (a million 0.3 s); it copies a key onto
    // an object (assign, the keys of each source after the first) taking two slots of
    // its own stack, so that an assign of 400,000 ended the process (a thirty-second).
    [[Object, 'keys', 8, 0], [Object, 'values', 8, 0], [Object, 'entries', 16, 0], [Object, 'getOwnPropertyNames', 8, 0],
     [Object, 'getOwnPropertyDescriptors', 16, 0], [Object, 'getOwnPropertySymbols', 2, 0], [Reflect, 'ownKeys', 8, 0],
     [Object, 'assign', 32, 1]].forEach(function (place) {
        guard(place[0], place[1], function (method) {
            return ({method() {
                var last = place[3] === 0 ? 1 : arguments.length;
                var count = 1;   // an array's or a String's length among its keys
                for (var i = place[3]; i < last; ++i)
                    count += ownKeyCount(arguments[i]);
                if (count * place[2] > maxElements)
                    refuse();
                return apply(method, this, arguments);
            }}).method;
        });
    });

    // ---- Strings.
    var StringPrototype = String.prototype;
    function thisText(value) {
        if (value === undefined || value === null)
            throw new TypeErrorConstructor('String.prototype method called on null or undefined');
        return toText(value);
    }
    guard(StringPrototype, 'repeat', function (repeat) {
        return ({repeat(count) {
            var text = thisText(this);
            var n = toInteger(count);
            if (n > 0 && n !== Infinity && text.length * n > maxCharacters)
                refuse();
            return apply(repeat, text, [n]);
        }}).repeat;
    });
    ['padStart', 'padEnd'].forEach(function (key) {
        guard(StringPrototype, key, function (pad) {
            return ({pad(maxLength, fillString) {
                var text = thisText(this);
                var length = toLength(maxLength);
                var filler = fillString === undefined ? ' ' : toText(fillString);
                if (length > text.length && filler.length > 0 && length > maxCharacters)
                    refuse();
                return apply(pad, text, [length, filler]);
            }}).pad;
        });
    });
    guard(StringPrototype, 'concat', function (concat) {
        return ({concat() {
            var text = thisText(this);
            var total = text.length;
            var parts = [];
            for (var i = 0; i < arguments.length; ++i) {
                parts[i] = toText(arguments[i]);
                total += parts[i].length;
                if (total > maxCharacters)
                    refuse();
            }
            return apply(concat, text, parts);
        }}).concat;
    });
    // The pieces are read here once, length and texts, and handed on as an array of
    // their own: the engine would read them again.
    guard(String, 'raw', function (raw) {
        return ({raw(template) {
            var pieces = toObject(toObject(template).raw);
            var length = toLength(pieces.length);
            var substitutions = [];
            var extra = 0;
            for (var i = 1; i < arguments.length; ++i) {
                substitutions[i - 1] = toText(arguments[i]);
                if (i < length)
                    extra += substitutions[i - 1].length;
            }
            if (length > maxElements || extra > maxCharacters)
                refuse();
            var texts = [];
            for (i = 0; i < length; ++i) {
                texts[i] = toText(pieces[i]);
                extra += texts[i].length;
                if (extra > maxCharacters)
                    refuse();
            }
            var args = [{raw: texts}];
            for (i = 0; i < substitutions.length; ++i)
                args[i + 1] = substitutions[i];
            return apply(raw, this, args);
        }}).raw;
    });

    var RegExpPrototype = RegExp.prototype;
    var RegExpConstructor = RegExp;
    var regExpGlobal = getter(RegExpPrototype, 'global');
    var regExpUnicode = getter(RegExpPrototype, 'unicode');
    var regExpFlags = getter(RegExpPrototype, 'flags');
    var regExpExec = own(RegExpPrototype, 'exec');
    var stringIndexOf = own(StringPrototype, 'indexOf');
    // A regular expression's global flag; undefined for anything else.
    function globalFlag(value) {
        if (!isObject(value))
            return undefined;
        try {
            return apply(regExpGlobal, value, []);
        } catch (e) {
            return undefined;
        }
    }
    function advance(text, index, unicode) {
        if (!unicode || index + 1 >= text.length)
            return index + 1;
        var first = text.charCodeAt(index);
        var second = text.charCodeAt(index + 1);
        return first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF ? index + 2 : index + 1;
    }
    function globalCopy(pattern) {
        var flags = apply(regExpFlags, pattern, []);
        return new RegExpConstructor(pattern, apply(stringReplace, flags, [/[gy]/g, '']) + 'g');
    }
    // Whether what the matches of a pattern (a global copy of it) make is beyond bound:
    // amount(matches, characters matched, length measured) in ever longer beginnings of
    // the text, each as long as the last one's figure says would pass the bound, up to
    // the whole. A beginning may have one match more than the whole text there, at its
    // end, which the count allows for. Measured as the lengths of the text with each
    // match followed by one character and replaced by nothing (the characters matched,
    // where asked for), which costs the engine about what finding the matches does.
    function matchesExceed(pattern, text, amount, bound, withCharacters) {
        var global = globalCopy(pattern);
        var length = 1048576;
        for (;;) {
            var part = length < text.length ? apply(stringSlice, text, [0, length]) : text;
            var count = apply(stringReplace, part, [global, '$&-']).length - part.length;
            var characters = withCharacters ? part.length - apply(stringReplace, part, [global, '']).length : 0;
            var made = amount(part === text ? count : count - 1, characters, part.length);
            if (made > bound)
                return true;
            if (part === text)
                return false;
            // At least a quarter longer, as made is within the bound.
            length = made > 0 ? floor(length * 1.25 * bound / made) : text.length;
        }
    }

    // split. The engine gathers a pattern's pieces where it keeps a call's arguments, so
    // that a text of more pieces than those hold ends the program: a long text is split
    // here, in the steps the built-in would take, and a separator text is counted first.
    var nativeSplitPieces = limits.patternPieces;
    function splitByPattern(pattern, text, limit) {
        var pieces = [];
        if (limit === 0)
            return pieces;
        var flags = apply(regExpFlags, pattern, []);
        var unicode = apply(regExpUnicode, pattern, []);
        var splitter = new RegExpConstructor(pattern, apply(stringReplace, flags, [/[gy]/g, '']) + 'g');
        if (text.length === 0)
            return apply(regExpExec, splitter, [text]) === null ? [text] : pieces;
        var start = 0;
        var at = 0;
        while (at < text.length) {
            splitter.lastIndex = at;
            var match = apply(regExpExec, splitter, [text]);
            if (match === null || match.index >= text.length)
                break;
            var end = toLength(splitter.lastIndex);
            end = end < text.length ? end : text.length;
            if (end === start) {
                at = advance(text, match.index, unicode);
                continue;
            }
            var found = [apply(stringSlice, text, [start, match.index])];
            for (var i = 1; i < match.length; ++i)
                found[i] = match[i];
            for (i = 0; i < found.length; ++i) {
                if (pieces.length >= maxElements)
                    refuse();
                pieces[pieces.length] = found[i];
                if (pieces.length === limit)
                    return pieces;
            }
            start = end;
            at = end;
        }
        if (pieces.length >= maxElements)
            refuse();
        pieces[pieces.length] = apply(stringSlice, text, [start]);
        return pieces;
    }
    // The pieces of a long text split by a pattern: when more than the bound, refused;
    // when more than the engine can gather, split here.
    function splitByPatternGuarded(split, thisValue, pattern, text, lim) {
        if (text.length + 2 < nativeSplitPieces)
            return apply(split, thisValue, thisValue === text ? [pattern, lim] : [text, lim]);
        var groups = apply(regExpExec, new RegExpConstructor('|' + pattern.source, ''), ['']).length;
        var count = 0;
        if (matchesExceed(pattern, text, function (matches) {
                count = matches;
                return (matches + 1) * groups;
            }, maxElements)) {
            if (lim > maxElements)
                refuse();
        } else if ((count + 2) * groups < nativeSplitPieces) {
            return apply(split, thisValue, thisValue === text ? [pattern, lim] : [text, lim]);
        }
        return splitByPattern(pattern, text, lim);
    }
    function guardedSplit(split, text, separator, limit) {
        var lim = limit === undefined ? 4294967295 : toUint32(limit);
        if (separator === undefined)
            return apply(split, text, limit === undefined ? [] : [separator, lim]);
        if (typeof separator !== 'string')
            return splitByPatternGuarded(split, text, separator, text, lim);
        if (lim > maxElements && text.length >= maxElements) {
            if (separator.length === 0)
                refuse();
            var count = 1;
            for (var at = apply(stringIndexOf, text, [separator, 0]); at >= 0;
                 at = apply(stringIndexOf, text, [separator, at + separator.length])) {
                if (++count > maxElements)
                    refuse();
            }
        }
        return apply(split, text, [separator, lim]);
    }
    guard(StringPrototype, 'split', function (split) {
        return ({split(separator, limit) {
            var text = thisText(this);
            var sep = separator === undefined || globalFlag(separator) !== undefined ? separator : toText(separator);
            return guardedSplit(split, text, sep, limit);
        }}).split;
    });
    guard(RegExpPrototype, Symbol.split, function (split) {
        return ({split(string, limit) {
            var text = toText(string);
            return splitByPatternGuarded(split, this, this, text, limit === undefined ? 4294967295 : toUint32(limit));
        }}).split;
    });
    // A pattern made from a text costs the engine a couple of microseconds a character to
    // compile (a million characters 2.3 s), and is bounded to a quarter of a million
    // characters (a two-hundred-and-fifty-sixth of a text's bound): match and search
    // make one from a text, and so does the RegExp constructor, from a text or another
    // pattern's source.
    var regExpSource = getter(RegExpPrototype, 'source');
    function patternBeyondBound(value) {
        var length = typeof value === 'string' ? value.length : stringObjectLength(value);
        if (length < 0 && globalFlag(value) !== undefined)
            length = apply(regExpSource, value, []).length;
        return length * 256 > maxCharacters;
    }
    // Any other object the engine makes a text of first (an array's elements, a
    // compile that grows faster than their number): made here, once, as it would.
    [['match', Symbol.match], ['search', Symbol.search]].forEach(function (place) {
        guard(StringPrototype, place[0], function (method) {
            return ({method(pattern) {
                var args = arguments;
                if (isObject(pattern) && (pattern[place[1]] === undefined || pattern[place[1]] === null)) {
                    args = [toText(pattern)];
                    for (var i = 1; i < arguments.length; ++i)
                        args[i] = arguments[i];
                }
                if (patternBeyondBound(args[0]))
                    refuse();
                return apply(method, this, args);
            }}).method;
        });
    });
    // match with a global pattern: one element for every match, each a text of its own,
    // made in a microsecond or so (4,194,304 matches 5 s): a quarter of the elements a
    // call may make otherwise.
    var matchedElements = maxElements / 4;
    guard(RegExpPrototype, Symbol.match, function (match) {
        return ({match(string) {
            var text = toText(string);
            if (globalFlag(this) === true && text.length >= matchedElements
                && matchesExceed(this, text, function (count) { return count; }, matchedElements))
                refuse();
            return apply(match, this, [text]);
        }}).match;
    });

    // replace: the text with each match replaced. Where the most it could make is beyond
    // the bound, the matches are measured; where a replacement's $ references still
    // leave that open, each match is replaced by a function here, which counts.
    // A replacement as its pieces for a pattern of `captures` groups: texts, and numbers
    // for what a $ reference stands for (0 the match, -1 the text before it, -2 the text
    // after it, n its group n).
    function substitutionPieces(replacement, captures) {
        var pieces = [];
        var literal = '';
        for (var i = 0; i < replacement.length; ++i) {
            var c = replacement[i];
            var d = i + 1 < replacement.length ? replacement[i + 1] : '';
            var reference = d === '&' ? 0 : d === '`' ? -1 : d === "'" ? -2 : undefined;
            if (c === '$' && d >= '0' && d <= '9') {
                var e = i + 2 < replacement.length ? replacement[i + 2] : '';
                var nn = e >= '0' && e <= '9' ? +d * 10 + +e : 0;
                if (nn >= 1 && nn <= captures) {
                    reference = nn;
                    ++i;
                } else if (+d >= 1 && +d <= captures) {
                    reference = +d;
                }
            }
            if (c !== '$' || (reference === undefined && d !== '$')) {
                literal += c;
                continue;
            }
            ++i;
            if (reference === undefined) {
                literal += '$';
                continue;
            }
            pieces[pieces.length] = literal;
            pieces[pieces.length] = reference;
            literal = '';
        }
        pieces[pieces.length] = literal;
        return pieces;
    }
    // The $ references of a replacement: to the match, to a group (no longer than the
    // match, unless the pattern looks around it), and to the text before or after it.
    function dollarReferences(replacement, pattern) {
        var source = isObject(pattern) ? toText(pattern.source) : '';
        var looksAround = apply(stringIndexOf, source, ['(?=', 0]) >= 0 || apply(stringIndexOf, source, ['(?!', 0]) >= 0
                          || apply(stringIndexOf, source, ['(?<', 0]) >= 0;
        var references = {match: 0, group: 0, outside: 0};
        for (var at = apply(stringIndexOf, replacement, ['$', 0]); at >= 0 && at + 1 < replacement.length;
             at = apply(stringIndexOf, replacement, ['$', at + 2])) {
            var d = replacement[at + 1];
            if (d === '&')
                ++references.match;
            else if (d >= '0' && d <= '9' && !looksAround)
                ++references.group;
            else if (d !== '$')
                ++references.outside;
        }
        return references;
    }
    function guardedReplace(replace, text, pattern, replacement, thisValue, args) {
        if (typeof replacement === 'function')
            return apply(replace, thisValue, args);
        var replacementText = toText(replacement);
        args[1] = replacementText;
        var references = dollarReferences(replacementText, pattern);
        var global = globalFlag(pattern) === true;
        var most = text.length + (global ? text.length + 1 : 1)
                   * (replacementText.length + (references.match + references.group + references.outside) * text.length);
        if (most > maxCharacters && global) {
            // The characters the matches leave and those their replacements make at most,
            // a group as long as its match, the text before or after it as the whole.
            var exact = references.group === 0 && references.outside === 0;
            if (matchesExceed(pattern, text, function (matches, characters, length) {
                    return length - characters + matches * (replacementText.length + references.outside * text.length)
                           + (references.match + references.group) * characters;
                }, maxCharacters, true)) {
                if (exact)
                    refuse();
            } else {
                most = 0;
            }
        }
        if (most <= maxCharacters)
            return apply(replace, thisValue, args);
        // Past the bound the rest is replaced by nothing and the call refused once the
        // engine is done: an error thrown from inside its replace loses a buffer of it.
        var total = text.length;
        var over = false;
        var pieces;
        args[1] = function (match) {
            if (over)
                return '';
            var position = arguments[arguments.length - 2];
            if (pieces === undefined)
                pieces = substitutionPieces(replacementText, arguments.length - 3);
            var out = '';
            for (var i = 0; i < pieces.length && !over; ++i) {
                var piece = pieces[i];
                if (typeof piece === 'string')
                    out += piece;
                else if (piece === 0)
                    out += match;
                else if (piece === -1)
                    out += apply(stringSlice, text, [0, position]);
                else if (piece === -2)
                    out += apply(stringSlice, text, [position + match.length]);
                else if (arguments[piece] !== undefined)
                    out += arguments[piece];
                // Counted as it grows: one reference may be the whole text.
                over = total + out.length > maxCharacters;
            }
            if (over)
                return '';
            total += out.length - match.length;
            return out;
        };
        var replaced = apply(replace, thisValue, args);
        if (over)
            refuse();
        return replaced;
    }
    guard(StringPrototype, 'replace', function (replace) {
        return ({replace(pattern, replacement) {
            var text = thisText(this);
            var search = globalFlag(pattern) !== undefined ? pattern : toText(pattern);
            return guardedReplace(replace, text, search, replacement, text, [search, replacement]);
        }}).replace;
    });
    guard(RegExpPrototype, Symbol.replace, function (replace) {
        return ({replace(string, replacement) {
            var text = toText(string);
            return guardedReplace(replace, text, this, replacement, this, [text, replacement]);
        }}).replace;
    });

    // ---- Case and normalization, which the engine carries out in place: where a
    // character becomes more than one (ß to SS, İ to i̇, a character taken apart by a
    // normalization) it moves the whole rest of the text along, and a normalization puts
    // the marks of a run in order by swapping neighbours, so that a text of such
    // characters takes time by the square of its length (200,000 ß some 2.5 s, a million
    // a minute; 100,000 marks in a row minutes), in one call that nothing stops. A
    // longer text is carried out here in pieces, each by the engine's own function, and
    // what they make is counted as it grows.
    var stringCharCodeAt = own(StringPrototype, 'charCodeAt');
    function inPieces(method, text, args, pieceEnd) {
        if (pieceEnd(text, 0) === text.length) {
            var whole = apply(method, text, args);
            if (whole.length > maxCharacters)
                refuse();
            return whole;
        }
        var made = [];
        var total = 0;
        for (var at = 0; at < text.length;) {
            var end = pieceEnd(text, at);
            var piece = apply(method, apply(stringSlice, text, [at, end]), args);
            total += piece.length;
            if (total > maxCharacters)
                refuse();
            made[made.length] = piece;
            at = end;
        }
        return apply(arrayJoin, made, ['']);
    }
    // The case of a character does not depend on its neighbours (the engine's mapping
    // has no context, a final sigma included): any piece that keeps a surrogate pair
    // whole maps as the text would.
    var casePiece = 512;
    function caseEnd(text, at) {
        var end = at + casePiece;
        if (end >= text.length)
            return text.length;
        var last = apply(stringCharCodeAt, text, [end - 1]);
        return last >= 0xD800 && last <= 0xDBFF ? end - 1 : end;
    }
    ['toUpperCase', 'toLowerCase', 'toLocaleUpperCase', 'toLocaleLowerCase'].forEach(function (key) {
        guard(StringPrototype, key, function (map) {
            return ({map() {
                var text = thisText(this);
                return inPieces(map, text, arguments, caseEnd);
            }}).map;
        });
    });
    // A normalization's pieces end before a character that no normalization joins to
    // what comes before it, takes apart into anything but a starter first, or lets a mark
    // move across: ASCII and the Latin, Greek and Cyrillic letters and signs, the CJK
    // punctuation, kana but their sound marks, the common ideographs, Hangul syllables
    // and the full-width forms of ASCII. The marks between two of those are put in order
    // by the engine in time by the square of their number: the characters outside the
    // ranges, times the longest run of them, is what that may cost, refused beyond a
    // bound (some 0.6 s of the engine's swapping). Only the characters that are marks,
    // or that a normalization makes into marks first (limits.nonStarters, from the
    // Unicode tables the engine normalizes by), are swapped: the letters of any other
    // script, the private use area and the half-width forms cost nothing of the kind.
    // (A mark beyond the first plane is not counted: a run of them costs time the
    // user's stop ends.)
    var stableRanges = '\\u0000-\\u02ff\\u0370-\\u0482\\u048a-\\u052f\\u1e00-\\u1fff\\u3000-\\u3029\\u3030-\\u3098'
                       + '\\u309b-\\u30ff\\u3400-\\u4dbf\\u4e00-\\u9fff\\uac00-\\ud7a3\\uff01-\\uff5e';
    var nextStable = new RegExpConstructor('[' + stableRanges + ']', 'g');
    var nonStarters = limits.nonStarters;
    var unstableRuns = new RegExpConstructor('[' + nonStarters + ']+', 'g');
    var normalizePiece = 512;
    var reorderBound = 16777216;
    function stableEnd(text, at) {
        if (at + normalizePiece >= text.length)
            return text.length;
        nextStable.lastIndex = at + normalizePiece;
        var match = apply(regExpExec, nextStable, [text]);
        return match === null ? text.length : match.index;
    }
    function reorderCost(text) {
        var unstable = text.length - apply(stringReplace, text, [unstableRuns, '']).length;
        // The longest run is found by doubling: a run of twice the last length is looked
        // for while what the runs may cost stays within the bound.
        var longest = 1;
        while (unstable * longest <= reorderBound
               && apply(regExpExec, new RegExpConstructor('[' + nonStarters + ']{' + 2 * longest + '}', ''), [text]) !== null)
            longest *= 2;
        return unstable * longest;
    }
    guard(StringPrototype, 'normalize', function (normalize) {
        return ({normalize(form) {
            var text = thisText(this);
            var args = form === undefined ? [] : [toText(form)];
            if (text.length <= normalizePiece)
                return inPieces(normalize, text, args, stableEnd);
            apply(normalize, '', args);   // a form the engine does not know is refused as it refuses it
            if (reorderCost(text) > reorderBound)
                refuse();
            return inPieces(normalize, text, args, stableEnd);
        }}).normalize;
    });

    // ---- Typed arrays and their buffers: the bytes a constructor asks for.
    function replaceConstructor(name, make) {
        var Original = global[name];
        var Guarded = make(Original);
        var keys = getOwnPropertyNames(Original).concat(getOwnPropertySymbols(Original));
        for (var i = 0; i < keys.length; ++i) {
            if (keys[i] !== 'length' && keys[i] !== 'name')
                defineProperty(Guarded, keys[i], getOwnPropertyDescriptor(Original, keys[i]));
        }
        defineProperty(Guarded, 'name', {value: Original.name, configurable: true});
        defineProperty(Guarded, 'length', {value: Original.length, configurable: true});
        setPrototypeOf(Guarded, getPrototypeOf(Original));
        defineProperty(Original.prototype, 'constructor',
                       {value: Guarded, writable: true, enumerable: false, configurable: true});
        var descriptor = getOwnPropertyDescriptor(global, name);
        descriptor.value = Guarded;
        defineProperty(global, name, descriptor);
    }
    function toIndex(value) {
        return value === undefined ? 0 : toInteger(value);
    }
    ['ArrayBuffer', 'SharedArrayBuffer'].forEach(function (name) {
        if (typeof global[name] !== 'function')
            return;
        replaceConstructor(name, function (Original) {
            return function (length) {
                if (new.target === undefined)
                    return apply(Original, this, arguments);
                var bytes = toIndex(length);
                if (bytes > maxBytes)
                    refuse();
                return construct(Original, [bytes], new.target);
            };
        });
    });
    replaceConstructor('RegExp', function (Original) {
        var Guarded = function (pattern, flags) {
            if (patternBeyondBound(pattern))
                refuse();
            // The engine's own functions make a pattern of its kind with the function
            // itself as new.target, which is no constructor; the pattern is then an
            // ordinary one.
            if (new.target !== undefined)
                return construct(Original, arguments, isConstructor(new.target) ? new.target : Original);
            // Called as a function on a pattern of its own, it gives that pattern.
            if (flags === undefined && globalFlag(pattern) !== undefined && pattern.constructor === Guarded)
                return pattern;
            return apply(Original, this, arguments);
        };
        return Guarded;
    });
    ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array',
     'Float32Array', 'Float64Array'].forEach(function (name) {
        replaceConstructor(name, function (Original) {
            var elementBytes = Original.BYTES_PER_ELEMENT;
            return function (source) {
                if (new.target === undefined)
                    return apply(Original, this, arguments);
                var args = arguments;
                var count;
                if (!isObject(source)) {
                    count = toIndex(source);
                    args = [count];
                } else if (isBuffer(source)) {
                    count = 0;   // a view of bytes that are already there
                } else if (typedLength(source) >= 0) {
                    count = typedLength(source);
                } else {
                    // Any other object is read here, its length once and then each
                    // element, as the engine reads it: the engine would read the length
                    // again, and one that answered more the second time made it allocate
                    // gigabytes and walk them without looking at the stop.
                    count = toLength(source.length);
                    if (count > maxElements)
                        refuse();
                    var made = construct(Original, [count], new.target);
                    for (var k = 0; k < count; ++k)
                        made[k] = source[k];
                    return made;
                }
                if (count * elementBytes > maxBytes)
                    refuse();
                return construct(Original, args, new.target);
            };
        });
    });
    // A typed array made from a text, an array or a typed array steps through its
    // elements, bounded as above; from an array-like, its length is read once, as above.
    guard(TypedArray, 'from', function (from) {
        return ({from(source) {
            var args = arguments;
            var stepped = typeof source === 'string' ? source.length : stringObjectLength(source);
            if (isArray(source))
                stepped = source.length;
            if (stepped > convertedElements || typedLength(source) > convertedElements)
                refuse();
            if (isObject(source) && !isArray(source) && typedLength(source) < 0
                && (source[iteratorSymbol] === undefined || source[iteratorSymbol] === null)) {
                var count = toLength(source.length);
                if (count > readElements)
                    refuse();
                args = [pinned(source, count)];
                for (var i = 1; i < arguments.length; ++i)
                    args[i] = arguments[i];
            }
            return apply(from, this, args);
        }}).from;
    });
    var TypedArrayPrototype = TypedArray.prototype;
    guard(TypedArrayPrototype, 'join', function (join) {
        return ({join(separator) {
            var length = typedLength(this);
            var text = separator === undefined ? ',' : toText(separator);
            if (length > 0)
                boundJoined(this, length, text.length, toText);
            return apply(join, this, [text]);
        }}).join;
    });
    guard(TypedArrayPrototype, 'toLocaleString', function (toLocaleString) {
        return ({toLocaleString() {
            var length = typedLength(this);
            if (length > 0)
                boundJoined(this, length, 1, localeNumberText);
            return apply(toLocaleString, this, arguments);
        }}).toLocaleString;
    });
    // A typed array's includes takes a slot of the engine's own stack for each element
    // it looks at and ends the process past half a million or so; its indexOf does not,
    // and finds the same but for NaN, which is looked for here.
    var typedIndexOf = own(TypedArrayPrototype, 'indexOf');
    guard(TypedArrayPrototype, 'includes', function (includes) {
        return ({includes(searchElement, fromIndex) {
            var length = typedLength(this);
            if (length < 0)
                return apply(includes, this, arguments);
            var k = relativeIndex(fromIndex, length);
            if (searchElement === searchElement)
                return apply(typedIndexOf, this, [searchElement, k]) >= 0;
            for (; k < length; ++k) {
                if (this[k] !== this[k])
                    return true;
            }
            return false;
        }}).includes;
    });

    // ---- Every other function of these built-ins. The engine walks an array-like it is
    // handed index by index up to its length (a sparse array's too, where one element
    // stands at the end), taking a slot of its own stack at each step: copyWithin,
    // reverse, sort, indexOf and the like ran past it and ended the process. So each
    // function of the objects below, whatever it is, refuses a receiver or an argument
    // longer than the bound before the built-in runs; the guards above stay inside,
    // bounding what a call within it makes. An array's functions walk a text or any
    // other object as an array-like too, by its elements. A typed array is bounded by
    // its bytes instead, where its own functions or constructors take it, but by its
    // elements where a function calls back for each. Functions are wrapped once each, so
    // one shared by two places (an array's values and its iterator) stays one function.
    function ownLength(value) {
        var descriptor = getOwnPropertyDescriptor(value, 'length');
        return descriptor !== undefined && typeof descriptor.value === 'number' ? toLength(descriptor.value) : 0;
    }
    // Whether a value is longer than a call may take: a text by its characters, an
    // array, typed array or other object with a length of its own by its elements (a
    // String object by its characters). typedToo: a typed array counts.
    function beyondBound(value, typedToo) {
        if (typeof value === 'string')
            return value.length > maxCharacters;
        if (!isObject(value))
            return false;
        if (isArray(value))
            return value.length > maxElements;
        if (isView(value))
            return typedToo && typedLength(value) > maxElements;
        var length = ownLength(value);
        if (length <= maxElements)
            return false;
        return length > maxCharacters || stringObjectLength(value) < 0;
    }
    // An array-like handed to one of the engine's functions with its length as read here,
    // once: the engine reads the length again, and one that answers more the second time
    // (a getter, a proxy) made it walk or allocate without bound. What the function does
    // to it reaches the object itself. Each element read through it costs the engine more.
    function pinned(object, length) {
        return new ProxyConstructor(object, {get: function (target, key) {
            return key === 'length' ? length : reflectGet(target, key);
        }});
    }
    // A function handed on with a pinned array-like, which sees the object instead.
    function seeingObject(callback, view, object) {
        return function () {
            var args = [];
            for (var i = 0; i < arguments.length; ++i)
                args[i] = arguments[i] === view ? object : arguments[i];
            return apply(callback, this, args);
        };
    }
    // Whether a typed array's length is the engine's own, as the array's functions read it.
    function intrinsicLength(view) {
        for (var object = view; object !== TypedArrayPrototype; object = getPrototypeOf(object)) {
            if (object === null || getOwnPropertyDescriptor(object, 'length') !== undefined)
                return false;
        }
        return getter(TypedArrayPrototype, 'length') === typedArrayLength;
    }
    var arrayIndexOf = own(ArrayPrototype, 'indexOf');
    var wrapped = [];
    var wrappers = [];
    // Functions whose work does not grow with what they are given, which loops call
    // over and over: left as they are, as a wrapper would cost each call more than the
    // call itself.
    var constantTime = [own(StringPrototype, 'charAt'), own(StringPrototype, 'charCodeAt'),
                        own(StringPrototype, 'codePointAt'),
                        own(Array, 'isArray'), own(ArrayBuffer, 'isView'), own(Object, 'is'), own(Object, 'isExtensible'),
                        own(Object, 'getPrototypeOf'), own(Object, 'getOwnPropertyDescriptor'), own(Object, 'defineProperty')];
    // An array's functions that cost more an element, each with the part of the elements
    // it may walk: toLocaleString makes an object and a text of each (a million took
    // 3.4 s, of a text's characters 7 s), and copyWithin takes a slot of the engine's own
    // stack for each element it copies, so that one over 600,000 ended the process.
    var costlier = [[own(ArrayPrototype, 'toLocaleString'), 32], [own(ArrayPrototype, 'copyWithin'), 16]];
    function costlierBound(original) {
        for (var i = 0; i < costlier.length; ++i) {
            if (costlier[i][0] === original)
                return maxElements / costlier[i][1];
        }
        return maxElements;
    }
    // An array's functions whose first argument is called back with the array.
    var callingBack = [];
    ['every', 'some', 'forEach', 'map', 'filter', 'reduce', 'reduceRight', 'find', 'findIndex', 'sort'].forEach(function (key) {
        callingBack[callingBack.length] = own(ArrayPrototype, key);
    });
    function wrapAll(object, receiverKind, typedArguments) {
        var keys = getOwnPropertyNames(object).concat(getOwnPropertySymbols(object));
        for (var i = 0; i < keys.length; ++i) {
            var descriptor = getOwnPropertyDescriptor(object, keys[i]);
            var original = descriptor.value;
            if (keys[i] === 'constructor' || typeof original !== 'function'
                || apply(arrayIndexOf, constantTime, [original]) >= 0)
                continue;
            var known = apply(arrayIndexOf, wrapped, [original]);
            if (known < 0) {
                known = wrapped.length;
                wrapped[known] = original;
                wrappers[known] = wrapOne(original, receiverKind, typedArguments, costlierBound(original));
            }
            descriptor.value = wrappers[known];
            defineProperty(object, keys[i], descriptor);
        }
    }
    // receiverKind: 'array' for a function that walks this as an array-like, 'typed' for
    // one of a typed array (bounded by its bytes), 'other' for one that takes this as
    // a value. typedArguments: whether a typed array handed in counts by its elements.
    // elements: the most elements the function may walk; of a text or a String a quarter,
    // as each character walked becomes a text of its own (a slice of 4,194,304 took 3 s),
    // and of any other array-like a quarter, each element read through a proxy.
    function wrapOne(original, receiverKind, typedArguments, elements) {
        var callsBackFirst = apply(arrayIndexOf, callingBack, [original]) >= 0;
        // The usual texts and numbers are looked at here, without a further call.
        var wrapper = ({method() {
            var receiver = this;
            if (receiverKind === 'array') {
                if (isArray(receiver)) {
                    if (receiver.length > elements)
                        refuse();
                } else if (typeof receiver === 'string') {
                    if (receiver.length > elements / 4)
                        refuse();
                } else if (isObject(receiver)) {
                    var count = typedLength(receiver);
                    var text = false;
                    if (count < 0 || !intrinsicLength(receiver)) {
                        count = stringObjectLength(receiver);
                        text = count >= 0;
                    }
                    if (count < 0) {
                        count = toLength(receiver.length);
                        if (count > elements / 4)
                            refuse();
                        receiver = pinned(receiver, count);
                    } else if (count > (text ? elements / 4 : elements)) {
                        refuse();
                    }
                }
            } else if (typeof receiver === 'string' ? receiver.length > maxCharacters
                                                    : isObject(receiver) && beyondBound(receiver, receiverKind !== 'typed')) {
                refuse();
            }
            var callsBack = false;
            for (var i = 0; i < arguments.length; ++i) {
                var value = arguments[i];
                if (typeof value === 'string' ? value.length > maxCharacters
                                              : isObject(value) && beyondBound(value, typedArguments))
                    refuse();
                callsBack = callsBack || typeof value === 'function';
            }
            if (receiverKind === 'typed' && callsBack && typedLength(receiver) > elements)
                refuse();
            if (receiver === this)
                return apply(original, receiver, arguments);
            var args = [];
            for (i = 0; i < arguments.length; ++i)
                args[i] = arguments[i];
            if (callsBackFirst && typeof args[0] === 'function')
                args[0] = seeingObject(args[0], receiver, this);
            var result = apply(original, receiver, args);
            return result === receiver ? this : result;
        }}).method;
        defineProperty(wrapper, 'name', {value: original.name, configurable: true});
        defineProperty(wrapper, 'length', {value: original.length, configurable: true});
        return wrapper;
    }
    wrapAll(ArrayPrototype, 'array', true);
    wrapAll(TypedArrayPrototype, 'typed', false);
    wrapAll(StringPrototype, 'other', true);
    wrapAll(String, 'other', true);
    wrapAll(Object, 'other', true);
    wrapAll(JSON, 'other', true);
    wrapAll(Array, 'other', true);
    wrapAll(TypedArray, 'other', true);
    wrapAll(ArrayBuffer, 'other', false);
    wrapAll(ArrayBuffer.prototype, 'other', false);
    ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array',
     'Float32Array', 'Float64Array'].forEach(function (name) {
        wrapAll(global[name], 'other', false);
        wrapAll(global[name].prototype, 'typed', false);
    });
})
)JS";

// The characters of the first plane a normalization may put in order among their
// neighbours: those of a combining class, and those whose decomposition (canonical or
// compatible) begins with one; as the ranges of a pattern's character class.
const QString& NonStarterClass()
{
    // The lambda runs once, on the first call, and its result is kept for the rest of the program,
    // because the scan looks at more than 60,000 characters and the answer does not depend on the
    // engine or its bounds. C++ guarantees that the initialization of a local static happens once
    // even when several threads arrive together. The text is the inside of a character class
    // without its brackets, since the script puts it into two patterns of its own: one with "+" to
    // find all marks, one with a count to find a long run.
    static const QString ranges = [] {
        // Tells whether c, once normalized, starts with a character that canonical ordering may
        // move. It tests c itself and then keeps following the first character of its
        // decomposition. U+FF9E, for example, has class 0 and a compatibility decomposition to
        // U+3099; the second pass finds class 8 there and the answer is true. U+0F73 likewise has
        // class 0 itself but decomposes to U+0F71 first, which has class 129. Testing only the
        // class of c would miss both, and a long run of them would be counted as costing nothing.
        const auto nonStarter = [](char32_t c) {
            // Each pass either returns or replaces c by the first character of its decomposition,
            // so the passes follow a chain of mappings. The chains in the Unicode data are short
            // and end at one of the returns below; the fixed count makes the loop finite without
            // relying on that. With eight passes, c itself and up to seven successors are tested.
            for (int depth = 0; depth < 8; ++depth) {
                // The class is asked before the decomposition, because a mark may have both:
                // U+0344 has class 230 and also decomposes, and is settled here on the first pass.
                // Class 0 means a starter, which ordering does not move and across which no mark
                // moves. On later passes c is the leading character of a decomposition, so the
                // same test then answers for the character that this one turns into. U+0301, with
                // class 230, returns at once.
                if (QChar::combiningClass(c) != 0)
                    return true;
                // A starter with no decomposition stays what it is, so the chain ends here. The
                // letter "A" returns false on the first pass. U+00C0 returns false on the second:
                // it decomposes to "A" and U+0300, and the leading "A" has class 0 and no mapping.
                // That it brings a mark along does not matter for this set, since its own leading
                // letter keeps that mark from moving to the front of it. The tag is not told apart
                // further: canonical and compatibility mappings are both followed, as the script's
                // guard serves every normalization form.
                if (QChar::decompositionTag(c) == QChar::NoDecomposition)
                    return false;
                // Only the leading character of this text is used. What follows it cannot change
                // the answer: if the first character is a starter, marks after it cannot move in
                // front of it, and if it is a mark, the answer is already true. The mapping's
                // first character may have a mapping of its own, which is why the result goes back
                // through the loop instead of being judged here.
                const QString decomposed = QChar::decomposition(c);
                // The next statement reads the first character, so an empty text must not get that
                // far. A character reported as decomposable but without a text to show for it is
                // counted as a starter, which leaves it out of the class.
                if (decomposed.isEmpty())
                    return false;
                // A decomposition is UTF-16 text, so a first character beyond the first plane
                // takes two units, and looking up the high surrogate alone would ask about half a
                // character. U+FA6C, for instance, decomposes to the pair D850 DEEE, which is put
                // together as 0x10000 + 0x50 * 0x400 + 0x2EE = 0x242EE. The size is tested before
                // the second unit is read, so a lone high surrogate falls to the other branch and
                // is looked up as the single unit it is. This is why c has to be a 32-bit type
                // although the scan below covers only the first plane.
                c = decomposed.at(0).isHighSurrogate() && decomposed.size() > 1
                        ? QChar::surrogateToUcs4(decomposed.at(0), decomposed.at(1))
                        : decomposed.at(0).unicode();
            }
            // Reached only when eight passes went by without an answer. The character then counts
            // as a starter and is left out of the class, so the script would not include it in the
            // cost of a normalization.
            return false;
        };
        const auto unit = [](char32_t c) { return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0')); };
        QString out;
        // The scan stops at the end of the first plane because the script's patterns are made
        // without the "u" flag and so match single UTF-16 units; a character beyond that plane is
        // two units and could not be a member of such a class. The counter is 32 bits wide for a
        // reason: a 16-bit one would wrap from 0xFFFF to 0 and never reach the end value. The body
        // moves the counter forward itself when it finds a run, so c does not take every value.
        for (char32_t c = 0; c < 0x10000; ++c) {
            // Surrogates are not characters, only halves of pairs, so they are passed over without
            // a lookup. They must not get into the class either: the patterns match unit by unit,
            // and a surrogate in the class would make each character beyond the first plane look
            // like marks. A text of U+1F600 repeated, which is D83D DE00 each time, would then
            // count as one long run. Every starter is skipped here too, one step at a time; the
            // code below sees c only as the first character of a run.
            if ((c >= 0xD800 && c <= 0xDFFF) || !nonStarter(c))
                continue;
            // The inclusive end of the run that starts at c. It begins at c itself, so a character
            // with no neighbour in the class is a run of one and needs no special case in the loop
            // that follows.
            char32_t last = c;
            // Looks one character ahead and takes it in only if it belongs to the class, so last
            // always names a member. The order of the tests matters: the end of the plane and the
            // surrogates are ruled out before the lookup. Stopping at U+D7FF at the latest is
            // needed because a range in a pattern covers everything between its ends; a run
            // allowed to go on from below the surrogates to above them would take in all 2,048 of
            // them. Starting at U+0300, the loop goes on to U+034E and stops, because U+034F is a
            // starter.
            while (last + 1 < 0x10000 && (last + 1 < 0xD800 || last + 1 > 0xDFFF) && nonStarter(last + 1))
                ++last;
            // The first character of the run is written in any case; what is added next depends on
            // the length of the run. Runs come out in rising order and do not overlap, because the
            // scan only moves forward.
            out += unit(c);
            if (last > c)
                out += QLatin1Char('-') + unit(last);
            // The loop's own increment then goes on with last + 1, which the look-ahead has just
            // turned down. After the run U+0300 to U+034E, c becomes U+034E here and U+034F at the
            // top of the loop. Without this step each further member would begin a run of its own:
            // U+0301 to U+034E, U+0302 to U+034E and so on. The class would still match the same
            // characters, but its text would grow with the square of each run's length.
            c = last;
        }
        // This set and the ranges called stableRanges in the script do different work and have to
        // stay disjoint. A stable character marks where a long text may be cut before normalizing
        // it piece by piece; a member of this set counts towards the cost of ordering. If a mark
        // were in both, a cut could fall between a letter and its mark and the two would no longer
        // be joined. A character may be in neither: the Arabic letter U+0628 is a starter that
        // costs nothing, but no cut is made in front of it. The stable ranges are written by hand,
        // while this set follows Qt's Unicode tables.
        return out;
    }();
    // The reference is to the static text, so it stays valid until the program ends and a caller
    // may keep it without a copy. Later calls return it without repeating the scan, which makes
    // installing the guards in a second engine cheaper than in the first.
    return ranges;
}

} // namespace

// Returns true when the script was evaluated and its function ran to its end. Otherwise it returns
// false and puts the error's text into failure, if that is given. It is meant for an engine whose
// built-ins are still untouched and for one call per engine: the script takes whatever it finds as
// the engine's own functions, so a second call would capture the guards of the first and wrap them
// again, each built-in then going through two layers of checks. The guards belong to the one
// engine passed in; another engine has its own global object and needs its own call.
bool InstallBulkGuards(QJSEngine& engine, int32_t errorNumber, const QString& description, QString* failure,
                       const KvJsBulkBounds& bounds)
{
    // One object carries all settings, so a new bound needs a property here and a line in the
    // script that reads it, under exactly the same name; a misspelt one arrives as undefined, and
    // a comparison with undefined is false, which would switch the check off without an error. The
    // script copies the elements, characters and bytes into variables at its start, and reads the
    // number and message again at each refusal. The object is passed only as an argument and is
    // not made a property of the global object, so macro code has no name for it.
    QJSValue limits = engine.newObject();
    // The script divides this one figure by what a kind of call costs for each element, so
    // changing it moves many limits together. Were it 16,777,216, then a fill or slice of an array
    // could cover all of that, a sort with a comparing function 4,194,304 elements (a quarter),
    // Array.from of an array-like 2,097,152 (an eighth), JSON.stringify 1,048,576 values (a
    // sixteenth), and a sort without a function 131,072 (a hundred-and-twenty-eighth). The
    // conversion to double matches JavaScript's numbers, which hold whole numbers exactly up to
    // 2^53.
    limits.setProperty(QStringLiteral("elements"), double(bounds.elements));
    // Bounds the length of a text that a call makes, worked out before the engine makes it
    // wherever that is possible. Joining 1,000 strings of 10 characters with a separator of 2
    // counts 999 * 2 + 1,000 * 10 = 11,998. For a global replace the first figure is a worst case
    // of a match at every position: a text of 10,000 characters and a plain replacement of 20 give
    // 10,000 + 10,001 * 20 = 210,020. Only if such a figure passes the bound are the matches
    // themselves measured. The length of a regular expression's source is limited too, to a 256th
    // of this value.
    limits.setProperty(QStringLiteral("characters"), double(bounds.characters));
    // Checked where memory is asked for, in the constructors of buffers and typed arrays. A
    // Float64Array of 1,000,000 elements counts 1,000,000 * 8 = 8,000,000 bytes, an Int8Array of
    // the same length an eighth of that. A view of an existing buffer counts 0, as its bytes were
    // counted when the buffer was made. A request of exactly the bound is let through. A typed
    // array's own methods are not measured against this value again; the general wrapper adds a
    // check by elements only when a function is among the arguments, because the call then runs
    // that function for the elements.
    limits.setProperty(QStringLiteral("bytes"), double(bounds.bytes));
    // Decides who carries out a split by a regular expression. If the text's length plus 2 is
    // below this value, the engine's own split runs without any counting. For a longer text the
    // matches are counted first, and each match is taken to give one piece plus one for each
    // capture group: 1,000 matches of a pattern with two groups count (1,000 + 2) * 3 = 3,006.
    // Below the value the engine still does it; from there on the script splits step by step. Set
    // too high, it would hand the engine more pieces than it can gather, which ends the program.
    limits.setProperty(QStringLiteral("patternPieces"), double(bounds.patternPieces));
    // Becomes the number property of each error that a guard throws, so a macro can tell a refusal
    // from other errors without comparing texts. It is passed as a signed integer and stays one: a
    // value of -1 arrives as -1 and not as 4,294,967,295, which matters to a macro that compares
    // it with a negative constant. No conversion to double is written out here, since every 32-bit
    // integer is exact in a JavaScript number.
    limits.setProperty(QStringLiteral("number"), errorNumber);
    // Used twice on each error, as the standard message and as the description that JScript macros
    // read. The script builds the error with the Error constructor it took at installation, so a
    // macro that assigns something else to Error does not change what a guard throws. The refusal
    // is an ordinary exception: a macro may catch it and go on, and the guards stay in place for
    // its next call.
    limits.setProperty(QStringLiteral("message"), description);
    // Lets the script estimate what ordering the marks of a text would cost, as their number times
    // the longest run, where the run is found by doubling. For 100,000 marks in a row the run
    // length grows 1, 2, 4 up to 256, where 100,000 * 256 = 25,600,000 passes the script's bound
    // of 16,777,216 and the call is refused. A million marks that each follow a letter have no run
    // of two, so the estimate stays at 1,000,000 * 1 and the text is normalized. The property must
    // not be empty or missing, as the script makes a pattern from it while it installs.
    limits.setProperty(QStringLiteral("nonStarters"), NonStarterClass());
    // Evaluating only creates the function; no built-in is replaced until it is called. The text
    // is read as Latin-1, one character for each byte, so characters outside ASCII in the script
    // arrive as two or more others. In its comments that has no effect, but in its code or string
    // literals it would change the meaning, so they have to be written there as escapes, as the
    // ranges for normalization are. The parentheses around the function make it an expression
    // whose value evaluate returns. The second argument is the name under which errors and stack
    // traces show the script.
    const QJSValue install = engine.evaluate(QString::fromLatin1(kBulkGuards), QStringLiteral("kvbulkguards"));
    // The script is in strict mode, so a plain call would leave this undefined, and the
    // constructors it replaces by name are looked up on this. Hence the global object is passed as
    // the instance. If the script did not evaluate, install holds the error and is not callable;
    // it is then handed on as the result, so one test below covers both failures. Within the call
    // the order matters: the engine's functions are captured first, the single guards come next,
    // and the general wrappers last, so that a wrapper's length check runs before the guard inside
    // it.
    const QJSValue result =
        install.isCallable() ? install.callWithInstance(engine.globalObject(), {limits}) : install;
    // The function has no return value, so success gives undefined, which is not an error. When it
    // throws, QJSEngine gives the thrown value back as the result of the call instead of raising a
    // C++ exception, so this test is the only place where a failed installation shows.
    if (!result.isError())
        return true;
    // The caller may pass null if the reason is of no interest. The text is what JavaScript makes
    // of an error object, its kind and message, such as "TypeError: ..." followed by the details.
    // On success the string is left as the caller had it, so the return value and not an empty
    // text is what tells the two cases apart.
    if (failure)
        *failure = result.toString();
    // Nothing is undone here: the script replaces the built-ins one after another, so those it
    // reached before the error keep their guards and the others are still the engine's own. A
    // caller that gets false therefore has an engine with only part of the bounds, or with none if
    // the script did not evaluate at all.
    return false;
}
