// A JScript macro for `glyphtool macro`: every function of the arrays', typed arrays',
// texts' and their constructors' built-ins, Object and JSON, called on each kind of
// value (texts whose characters cost the engine's case mapping, normalization and
// JSON text the most, arrays, sparse arrays, array-likes, one whose length answers
// more after its first read, arrays one inside another, typed arrays), as this and as
// an argument, at sizes growing sixteenfold and just beyond what one call may take.
//
// Two uses, told apart by what is put in place of the three names in capitals below
// before it runs:
// - the test (tests/tools/glyphtoolmacrolanguage_test.cpp, not timed): every call
//   ends with its result, the engine's own error or error 7, and no result is larger
//   than a call may make; the memory watch would end the walk before its end. Nothing
//   is timed: that holds on any machine.
// - the benchmark (bench/jsguard_growth.py, timed): each call timed, and per
//   function, kind and arguments the times at the growing sizes, how much they grew
//   from one size to the next, and a mark where a call's time grew more than some four
//   times as fast as its size (sixteen times the size in more than 64 times the time:
//   a quadratic engine) or took longer than the ceiling.
// The walk's end is thrown at its last line: a first line of counts, then one line a
// fault (or, timed, a call worth reporting).
function Main() {
    var global = this;
    var timed = TIMED;
    var everySize = EVERYSIZE;
    var ceiling = CEILING;
    var TypedArray = Object.getPrototypeOf(Int8Array);
    // Each place with its functions' own receiver (null: a small typed array), whether
    // its functions call back, and whether they walk this as elements.
    var places = [['Array.prototype', Array.prototype, [1, 2, 3], true, true], ['TypedArray.prototype', TypedArray.prototype, null, true, true],
                  ['String.prototype', String.prototype, 'abc'], ['String', String, String], ['Object', Object, Object],
                  ['JSON', JSON, JSON], ['Array', Array, Array], ['TypedArray', TypedArray, Int8Array]];
    ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array',
     'Float32Array', 'Float64Array'].forEach(function (name) {
        places.push([name, global[name], global[name]], [name + '.prototype', global[name].prototype, null, true, true]);
    });
    var functions = [];
    places.forEach(function (place) {
        Object.getOwnPropertyNames(place[1]).concat(Object.getOwnPropertySymbols(place[1])).forEach(function (key) {
            var f = Object.getOwnPropertyDescriptor(place[1], key).value;
            if (typeof f === 'function' && key !== 'constructor')
                functions.push({name: place[0] + '.' + String(key), f: f, receiver: place[2], callsBack: place[3] === true,
                                walks: place[4] === true, ofTexts: place[1] === String.prototype || place[1] === String || place[1] === JSON});
        });
    });
    var callback = function (x, y) { return 0; };
    // The arguments: the first five with the value as this, the rest with it inside;
    // past a kind's smallest size only none, the value, and a function to call back
    // where the function calls back.
    var shapes = [function (v) { return []; }, function (v) { return ['x', 0]; }, function (v) { return [callback]; },
                  function (v) { return [0, 1]; }, function (v) { return [callback, 0]; }, function (v) { return [v]; },
                  function (v) { return [{}, v]; }, function (v) { return [0, v]; }, function (v) { return [callback, v]; }];
    // What one call may take: a text of 2^26 characters, 2^22 elements (a text's
    // characters as elements where an array's function walks it), 2^28 bytes.
    var mostCharacters = 1 << 26;
    var mostElements = 1 << 22;
    // A long text is one piece doubled, so that it is made of that piece alone.
    function repeated(unit) {
        return function (n) {
            var text = unit.repeat((n < (1 << 22) ? n : 1 << 22) / unit.length);
            while (text.length < n)
                text = text + text;
            return text;
        };
    }
    // The sizes grow up to a sixty-fourth of the most (a typed array's as many elements as
    // an array's, an array-like's, read through a proxy, a quarter of those): a text of
    // the most characters, or a copy of it, and the values left of the sizes before,
    // would take the memory watch.
    var texts = [1 << 8, 1 << 12, 1 << 16, 1 << 20];
    var elements = [1 << 4, 1 << 8, 1 << 12, 1 << 16];
    // The kinds of value: a name, the sizes, what makes one, the most of it a call may
    // take, and whether only the texts' functions are called with it (the characters
    // that cost a text's functions the most are the same elements to an array's).
    // One text just beyond the most characters, made once, serves both kinds of text.
    var longest;
    function xs(n) {
        if (n <= mostCharacters)
            return repeated('x')(n);
        if (longest === undefined)
            longest = repeated('x')(mostCharacters) + 'x';
        return longest;
    }
    var kinds = [['a text of x', texts.concat([mostCharacters + 1]), xs, mostCharacters],
                 ['a String', texts.concat([mostCharacters + 1]), function (n) { return new String(xs(n)); }, mostCharacters],
                 ['a text of all of them', texts, repeated('x\u00df\u0130\u1e9b\u0323\u0001\u0301\u0316\u304c\ud800 '), mostCharacters],
                 ['a text of ß', texts, repeated('\u00df'), mostCharacters, true],
                 ['a text of İ', texts, repeated('\u0130'), mostCharacters, true],
                 ['a text of ẛ̣', texts, repeated('\u1e9b\u0323'), mostCharacters, true],
                 ['a text of controls', texts, repeated('\u0001'), mostCharacters, true],
                 ['a text of marks', texts, repeated('\u0301\u0316'), mostCharacters, true],
                 ['a text of が', texts, repeated('\u304c'), mostCharacters, true],
                 ['a text of lone surrogates', texts, repeated('\ud800'), mostCharacters, true],
                 ['a JSON text', texts, function (n) { return '[' + repeated('{},')(n - 4) + '{}]'; }, mostCharacters],
                 ['an array of numbers and texts', elements,
                  function (n) { var a = []; for (var i = 0; i < n; ++i) a[i] = i % 2 ? 'x' + i : i * 1.5; return a; }, mostElements],
                 ['an array of four texts of controls', texts, function (n) { var s = repeated('\u0001')(n / 4); return [s, s, s, s]; }, mostCharacters],
                 ['a sparse array', elements.concat([4294967295]), function (n) { var a = []; a[n - 1] = 1; return a; }, mostElements],
                 ['an array-like', [1 << 4, 1 << 8, 1 << 12, 1 << 14, 4294967295], function (n) { return {length: n, 0: 1}; }, mostElements],
                 ['an array-like whose length grows', [1 << 4, 1 << 8, 1 << 12, 1 << 14, 4294967295],
                  function (n) { var reads = 0; return {get length() { return reads++ === 0 ? 1 : n; }, 0: 1}; }, mostElements],
                 ['arrays one inside another', [1 << 4, 1 << 8, 1 << 12, 1 << 16],
                  function (n) { var a = []; for (var i = 0; i < n; ++i) a = [a, 'x']; return a; }, 1 << 16],
                 ['a typed array of bytes', [1 << 8, 1 << 12, 1 << 16], function (n) { return new Uint8Array(n); }, 1 << 28],
                 ['a typed array of doubles', [1 << 11, 1 << 15, 1 << 19], function (n) { return new Float64Array(n / 8); }, 1 << 28]];
    // Whether the value is to be made again: a text or a typed array never is, an
    // array or a String when a call changed it (its length, ends or extensibility), any
    // other object (an array-like, cheap to make) always. An array of numbers and texts
    // is copied from one made once.
    var made = {};
    function changed(value) {
        if (typeof value !== 'object' || ArrayBuffer.isView(value))
            return false;
        if (made.value !== value || !Object.isExtensible(value))
            return true;
        if (value instanceof String)
            return false;
        return !Array.isArray(value) || value.length !== made.length || value[0] !== made.first
               || value[value.length - 1] !== made.last;
    }
    function remember(value) {
        made = {value: value};
        if (Array.isArray(value))
            made = {value: value, length: value.length, first: value[0], last: value[value.length - 1]};
        return value;
    }
    var bad = [];
    var calls = 0;
    // Timed: per function, kind and arguments, its times at the sizes, and the slowest.
    var rows = [];
    var slowest = [0, ''];
    kinds.forEach(function (kind) {
        // Per function and arguments: whether it is done with (refused or ended
        // otherwise: the larger sizes would be refused as well), and its time at the
        // size before.
        var done = [];
        var before = [];
        kind[1].forEach(function (size, step) {
            var value;
            var pristine;
            var make = function () {
                if (pristine === undefined)
                    pristine = kind[2](size);
                return remember(Array.isArray(pristine) && 0 in pristine && size > 4096 ? pristine.slice() : kind[2](size));
            };
            var beyond = size > kind[3];
            // Under AddressSanitizer the largest size within the most is left out (its
            // engine is many times slower, and the sizes around it walk the same code).
            if (!everySize && !beyond && step === kind[1].filter(function (n) { return n <= kind[3]; }).length - 1)
                return;
            functions.forEach(function (f, index) {
                if (kind[4] && !f.ofTexts)
                    return;
                shapes.forEach(function (shape, s) {
                    var at = index * shapes.length + s;
                    if (done[at] || (step !== 0 && s !== 0 && s !== 5 && (s !== 2 || !f.callsBack)))
                        return;
                    var what = f.name + ' with ' + kind[0] + (s < 5 ? ' as this, ' : ' in ') + 'arguments ' + s;
                    var ms;
                    var outcome;
                    // Timed, a call over the ceiling is timed again twice: the machine
                    // may have been busy.
                    for (var attempt = 0; attempt < (timed ? 3 : 1); ++attempt) {
                        if (value === undefined || changed(value))
                            value = make();
                        var receiver = s < 5 ? value : Array.isArray(f.receiver) ? f.receiver.slice() : f.receiver;
                        if (receiver === null)
                            receiver = new Uint8Array([3, 1, 2]);
                        var args = shape(value);
                        ++calls;
                        var start = timed ? Date.now() : 0;
                        try {
                            var result = Reflect.apply(f.f, receiver, args);
                            outcome = (typeof result === 'string' && result.length > mostCharacters)
                                      || (Array.isArray(result) && result.length > mostElements) ? 'made ' + result.length : 'made';
                        } catch (e) {
                            outcome = e.number === 7 ? 'refused' : e instanceof TypeError || e instanceof RangeError
                                      || e instanceof SyntaxError ? 'threw' : String(e);
                        }
                        ms = timed ? Date.now() - start : 0;
                        result = undefined;
                        if (ms <= ceiling)
                            break;
                    }
                    if (outcome !== 'made' && outcome !== 'refused' && outcome !== 'threw')
                        bad.push(what + ' of ' + size + ': ' + outcome);
                    if (outcome !== 'made')
                        done[at] = true;
                    if (!timed)
                        return;
                    if (ms > slowest[0])
                        slowest = [ms, what + ' of ' + size];
                    if (rows[at + '|' + kind[0]] === undefined)
                        rows.push(rows[at + '|' + kind[0]] = {what: what, times: [], marks: []});
                    var row = rows[at + '|' + kind[0]];
                    row.times.push(size + ' ' + ms + ' ms' + (outcome === 'made' ? '' : ' ' + outcome));
                    row.most = Math.max(row.most || 0, ms);
                    if (ms > ceiling)
                        row.marks.push('over the ceiling at ' + size);
                    // Sixteen times the size in more than sixty-four times the time, past
                    // what the machine's moods and fresh memory explain (a tenth of the
                    // ceiling: a nesting's circle check is quadratic, and bounded).
                    if (step !== 0 && !beyond && before[at] !== undefined && ms > 64 * before[at] + ceiling / 10)
                        row.marks.push('quadratic at ' + size + ' (' + ms + ' ms after ' + before[at] + ' ms at a sixteenth)');
                    before[at] = ms;
                });
            });
        });
    });
    var report = calls + ' calls of ' + functions.length + ' functions';
    if (timed) {
        report += ', the slowest ' + slowest[0] + ' ms: ' + slowest[1];
        // The calls worth a look: those marked, and those that took a tenth of the
        // ceiling at some size.
        rows.forEach(function (row) {
            if (row.marks.length || row.most >= ceiling / 10)
                bad.push((row.marks.length ? 'MARKED ' + row.marks.join('; ') + ': ' : '') + row.what + ': '
                         + row.times.join(', '));
        });
    }
    throw new Error(bad.length ? report + '\n' + bad.join('\n') : report);
}
