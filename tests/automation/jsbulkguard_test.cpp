// The bounds on the JavaScript engine's built-ins change nothing within them: every
// guarded built-in gives what the engine's own gives, a plain engine beside a guarded
// one, also where the guards take the built-in's steps themselves (a split by a
// pattern, a replace whose $ references may make more than the bound, a case mapping
// or normalization in pieces, a JSON text, an array-like read once); and they refuse a
// call whose cost, not only whose input, is beyond a bound.

#include "automation/jscript/bulkguard.h"

#include <QJSEngine>
#include <QJSValue>

#include <gtest/gtest.h>

namespace {

// What an expression gives (its text, "refused" for the guards' error 7, or the name of
// what it threw) on a fresh engine, with the bounds installed when they are given.
std::string GuardedOutcome(const char* expression, const KvJsBulkBounds* bounds)
{
    QJSEngine engine;
    if (bounds) {
        QString failure;
        EXPECT_TRUE(InstallBulkGuards(engine, 7, QStringLiteral("メモリが足りません。"), &failure, *bounds))
            << failure.toStdString();
    }
    const QJSValue value = engine.evaluate(QString::fromUtf8(expression));
    if (value.isError() && value.property(QStringLiteral("number")).toInt() == 7)
        return "refused";
    return (value.isError() ? QStringLiteral("threw ") + value.property(QStringLiteral("name")).toString()
                            : value.toString())
        .toStdString();
}

} // namespace

TEST(JsBulkGuards, TheGuardedBuiltInsGiveWhatTheEnginesOwnGive)
{
    const char* const expressions[] = {
        R"([1,2,3,4,5].fill(0, 1, -1).join())",
        R"([1,2,3].fill(9, -2).join() + [1,2,3].fill(7, 'x', {valueOf(){return 2}}).join())",
        R"(Array.prototype.fill.call({length: 3}, 4)[2])",
        R"([1,2,3,4].slice(1, -1).join() + [1,2,3].slice().join() + [1,2,3].slice(-2).join())",
        R"(var a=[1,2,3,4,5]; var r=a.splice(1,2,'a','b','c'); a.join()+'|'+r.join())",
        R"(var a=[1,2,3]; a.splice(1); a.join())",
        R"(var a=[1,2,3]; a.splice(); a.join())",
        R"(var a=[1,2,3]; a.splice(-1, 1).join() + a.join())",
        R"([1].concat([2,3], 4, [[5]], {length: 2, 0: 'a', 1: 'b', [Symbol.isConcatSpreadable]: true}).join())",
        R"([1,[2,[3,null]],undefined,'x',true].join('-') + [1,2].join(undefined) + [].join())",
        R"(String([1,[2,3]]) + `${[4,5]}` + ([6] + ''))",
        R"([1234.5, 'a', new Date(0) > 0].toLocaleString())",
        R"(Array.from('ab\ud83d\ude00').length + ' ' + Array.from({length: 3}, function (v, i) { return i * this.k; }, {k: 2}).join() + ' ' + Array.from(new Set([1,1,2])).join() + ' ' + Array.from(new Map([[1,2]])).join())",
        R"(var n=0; for (var x of [1,2,3]) n+=x; for (var c of 'ab') n+=c; n)",
        R"(Math.max(...[1,5,3]) + [...'abc'].length + [...new Set([1,2])].length)",
        R"(var it=[1,2].entries(); JSON.stringify([it.next(), it.next(), it.next()]) + [...[7,8].keys()].join())",
        R"(function* g(){ yield 1; yield 2; } [...g()].join() + Array.from(g()).join())",
        R"(JSON.stringify({a: [1, undefined, function(){}, {toJSON(){ return 'j'; }}], b: new Date(0)}, null, 2))",
        R"(JSON.stringify([1,[2,3],{x:[4]}], function (k, v) { return typeof v === 'number' ? v * 10 : v; }))",
        R"(JSON.stringify({a:1, b:[1,2], c:{a:3, d:4}}, ['a', 'c', 'b']))",
        R"(Array.prototype.toJSON = function () { return 'arr'; }; var r = JSON.stringify({x: [1]}); delete Array.prototype.toJSON; r + JSON.stringify([2]))",
        R"(Object.keys([1,2,3]).join() + Object.values('ab').join() + JSON.stringify(Object.entries({a:1})) + Object.getOwnPropertyNames([9]).join() + Reflect.ownKeys([1]).length)",
        R"('ab'.repeat(3) + 'x'.repeat(0) + '|' + 'abc'.padStart(6, '12') + '|' + 'abc'.padEnd(5) + '|' + 'abc'.padStart(2) + '|' + 'a'.concat(1, null, [2,3]))",
        R"(String.raw`a${1}b${2}c` + String.raw({raw: ['x','y']}, 0, 9))",
        R"(JSON.stringify(['a,b,,c'.split(','), 'a,b,c'.split(',', 2), 'abc'.split(''), 'abc'.split(), 'a1b2c'.split(/(\d)/), 'abc'.split(/(?:)/), ''.split(','), ''.split(/x/), 'ab'.split('', 1)]))",
        R"(JSON.stringify(['aXbxc'.split(/x/i), /,/[Symbol.split]('a,b'), 'a b  c'.split(/ +/, 2)]))",
        R"(JSON.stringify(['abcabc'.match(/b/g), 'abc'.match(/(b)(c)/).slice(), 'abc'.match('c').index, 'x'.match(/y/g), 'aaa'.match(/a*?/g)]))",
        R"(var r = /o/g; r.lastIndex = 5; 'foo'.match(r).length + ' ' + r.lastIndex)",
        R"(JSON.stringify(['abcabc'.replace('b', '[$&$`$\'$$$1]'), 'abcabc'.replace(/(b)/g, '<$1$01$2$10>'), 'abc'.replace(/b/, function (m, i, s) { return m + i + s; }), 'aaa'.replace(/a/g, 'b'), 'abc'.replace(/x*/g, '-'), /b/[Symbol.replace]('abc', 'B'), 'a.b'.replace('.', '$'), 'abc'.replace(/(?:)/g, '$&$`')]))",
        R"(var t = new Uint8Array([1, 2, 300]); t.join('-') + '|' + t + '|' + t.length + '|' + (t instanceof Uint8Array) + '|' + (t.constructor === Uint8Array) + '|' + Uint8Array.name + Uint8Array.length + Uint8Array.BYTES_PER_ELEMENT)",
        R"(var t = new Float64Array(new ArrayBuffer(16), 8, 1); t.length + ' ' + new Int16Array(new Int8Array([1,2])).join() + ' ' + new Int32Array(3).join() + ' ' + new Uint8Array({length: 2, 0: 7}).join() + ' ' + new Uint8Array().length)",
        R"(var t = Int16Array.from([1,2,3], function (v) { return v * 2; }); t.join() + ' ' + Int8Array.of(1, 2).join() + ' ' + t.map(function (v) { return v + 1; }).join() + ' ' + t.slice(1).join() + ' ' + t.subarray(1).constructor.name + ' ' + t.filter(function (v) { return v > 2; }).join())",
        R"(class M extends Uint8Array { sum() { return this.reduce(function (a, b) { return a + b; }, 0); } } var m = new M([1,2,3]); m.sum() + ' ' + (m instanceof M) + (m instanceof Uint8Array) + ' ' + Object.getPrototypeOf(M) === Uint8Array)",
        R"(var b = new ArrayBuffer(8); b.byteLength + ' ' + b.slice(2).byteLength + ' ' + ArrayBuffer.isView(new DataView(b)) + ' ' + (b instanceof ArrayBuffer) + ' ' + (b.constructor === ArrayBuffer) + ' ' + new ArrayBuffer().byteLength)",
        R"(var r = []; try { Int8Array(2); } catch (e) { r.push(e.name); } try { new Int8Array(-1); } catch (e) { r.push(e.name); } try { new ArrayBuffer(-1); } catch (e) { r.push(e.name); } try { ArrayBuffer(1); } catch (e) { r.push(e.name); } try { 'x'.repeat(-1); } catch (e) { r.push(e.name); } try { 'x'.repeat(Infinity); } catch (e) { r.push(e.name); } try { [].fill.call(null); } catch (e) { r.push(e.name); } try { ''.split.call(undefined); } catch (e) { r.push(e.name); } r.join())",
        R"(var d = Object.getOwnPropertyDescriptor(Array.prototype, 'fill'); [d.enumerable, d.writable, d.configurable, [].fill.name, [].fill.length, ''.padStart.name, ''.padStart.length, [].concat.length, Array.from.length, JSON.stringify.length, Uint8Array.prototype.join.name].join())",
        R"(var r = []; try { new [].fill(); } catch (e) { r.push(e.name); } r.push(Array.prototype[Symbol.iterator] === Array.prototype.values); r.push([].keys().next.name); r.push(Object.keys(Array.prototype).length); r.join())",
        R"(var t = new Uint16Array([1000, 2]); t.toLocaleString() + '|' + [1000.5, 'x'].toLocaleString())",
        R"(var m = new Map([[1, 'a'], [2, 'b']]); var s = ''; for (var e of m) s += e; for (var v of new Set('xy')) s += v; s + [...m.keys()].join() + Array.from(m.values()).join())",
        R"((function () { return [...arguments].join() + Array.from(arguments).length; })(1, 2, 3))",
        R"(var a = [1, 2]; a.length = 5; a.join('|') + ' ' + JSON.stringify(a) + ' ' + a.slice(1).length + ' ' + Object.keys(a).length)",
        R"([3,1,2].sort().join() + [1,2,3].reverse().join() + [1,2,3,4,5].copyWithin(0, 3).join() + [1,2,3].indexOf(2) + [1,[2]].map(String).join('|') + 'aBc'.toUpperCase() + 'abc'.substring(1) + ' x '.trim() + 'abc'.indexOf('c') + 'a-b'.search(/-/))",
        R"(var a = [1, 2]; a.push(3, 4); a.pop(); a.shift(); a.unshift(0); Object.freeze(a); [a.join(), Object.isFrozen(a), Object.assign({}, 'ab')[1], JSON.parse('{"a":[1]}').a[0], String.fromCharCode(65, 66), Array.of(7).length, Int8Array.of(1, 2).length, Int8Array.from('12').join(), new Float64Array([NaN, 1]).includes(NaN), new Int8Array([0]).includes(-0), new Uint8Array([1, 2]).includes(2, -1)].join())",
        R"([[].copyWithin.name, [].copyWithin.length, ''.toUpperCase.name, Object.assign.length, JSON.parse.length, Uint8Array.from.name, new Uint8Array(1).includes.length, Array.prototype.toString === Object.getPrototypeOf(Int8Array).prototype.toString, Object.keys(String.prototype).length].join())",
        R"(var r = []; try { new [].indexOf(); } catch (e) { r.push(e.name); } try { [].reverse.call(null); } catch (e) { r.push(e.name); } try { JSON.parse('{'); } catch (e) { r.push(e.name); } try { new Uint8Array(2).set([1, 2, 3]); } catch (e) { r.push(e.name); } r.join())"
    };
    const KvJsBulkBounds bounds;
    for (const char* expression : expressions)
        EXPECT_EQ(GuardedOutcome(expression, &bounds), GuardedOutcome(expression, nullptr)) << expression;

    // Every split by a pattern in the script's own steps, and replacements whose most
    // is beyond a bound of 200 characters made by the script's own function, which
    // counts what they make.
    const char* const ownSteps[] = {
        R"(JSON.stringify(['a1b2c'.split(/(\d)/), 'abc'.split(/b/), 'aXbxc'.split(/x/i), 'a,b,c'.split(/,/, 2), ''.split(/x/), 'a b  c'.split(/ +/), 'a\ud83d\ude00b'.split(/\ud83d\ude00/u), /,/[Symbol.split]('a,b', 1), /(-)/[Symbol.split]('x-y-z')]))",
        R"(JSON.stringify(['abcabc'.replace('b', "[$&$`$'$$$1]"), 'abcabc'.replace(/(b)/g, '<$1$01$2$10>'), 'ab'.replace(/(a)(b)?/, '$2$1$3$$$'), 'x'.replace(/(x)/, '$11$0$00$$1'), 'abc'.replace(/(?:)/g, '$&$`'), 'aXbX'.replace(/x/gi, '$'), 'ab'.replace(/(?=(b))/g, '[$1]')]))",
        R"(('b' + 'x'.repeat(70)).replace(/(b)/g, "<$`$1$'$&$$>") + ('xb' + 'x'.repeat(70)).replace(/(b)(c)?/g, "<$2$`$1$'$01$3$>") + ('x'.repeat(140) + 'b').replace(/(?=(b))/g, '$1'))",
        R"(/(b)/g[Symbol.replace]('abcb', '$`$1') + ('ab' + 'x'.repeat(180)).replace('b', "[$`]"))"
    };
    KvJsBulkBounds tight;
    tight.patternPieces = 0;
    tight.characters = 200;
    for (const char* expression : ownSteps)
        EXPECT_EQ(GuardedOutcome(expression, &tight), GuardedOutcome(expression, nullptr)) << expression;
}

// Where the guards carry a call out themselves they give what the engine gives: a case
// mapping and a normalization in pieces, at every place a piece may end (each text is
// tried behind 0 to 30 more characters), a JSON text written value by value, and an
// array-like whose length is read once, counted by a getter: the engine reads it once
// in each of these calls, where the guards had read it once more.
TEST(JsBulkGuards, PiecesJsonTextsAndLengthsReadOnceGiveWhatTheEnginesOwnGive)
{
    const char* const expressions[] = {
        // Case: ß and ΐ become more than one, İ too when lowered; a surrogate pair (𐐨)
        // maps as one; the engine knows no final sigma.
        R"(var unit = 'a\u00df\u0130\u0390\ud801\udc28\u01c5\u0149\u03a3 x'; var r = [];
           for (var p = 0; p < 11; ++p) { var t = 'y'.repeat(p) + unit.repeat(150);
               r.push(t.toUpperCase(), t.toLowerCase(), t.toLocaleUpperCase(), t.toLocaleLowerCase()); }
           r.join('|'))",
        // Normalization: marks to put in order and to compose, Hangul jamo to join, kana
        // with sound marks, compatibility forms, a stable character before a run of marks.
        R"(var unit = 'e\u0301\u0327 \uac00\u11a8\u1100\u1161\u11a8 \u304b\u3099\ufb01\u01c5\u0390\u0f73\u0b47\u0b3e\u1e9b\u0323\u1e9e\u212b\ud834\udd5e\u0345\u0316\u0301a\u0316\u0301\u0345 \uff76\uff9e\u3131\u314f ';
           var r = []; for (var p = 0; p < 31; ++p) { var t = 'y'.repeat(p) + unit.repeat(30);
               r.push(t.normalize(), t.normalize('NFD'), t.normalize('NFKC'), t.normalize('NFKD')); }
           r.join('|'))",
        R"(var r = []; try { 'x'.repeat(600).normalize('NFX'); } catch (e) { r.push(e.name); } r.push('x'.repeat(600).normalize(undefined).length, 'e\u0301'.repeat(300).normalize({toString() { return 'NFC'; }}).length); r.join())",
        // JSON: toJSON, then the replacer, on a holder of its own; a property list read
        // and not used; holes, elements from the prototype, wrapped primitives, gaps.
        R"(var log = []; var o = {a: {toJSON: function (k) { return 'T' + k; }}, b: [1, , 3], c: undefined, d: function () {}};
           var text = JSON.stringify(o, function (k, v) { log.push(k + ':' + JSON.stringify(Object.getOwnPropertyNames(this)) + (this[''] === v)); return v; });
           text + ' ' + log.join(' '))",
        R"(JSON.stringify({a: 1, b: 2, c: {a: 3, b: 4}}, ['b', 'a', new String('b'), 1]) + JSON.stringify([{1: 'x'}], [1]))",
        R"(var a = []; for (var i = 0; i < 150; ++i) a = [a, {k: i, l: [i, {}]}]; var t = JSON.stringify(a, null, 2); t.length + t.slice(0, 900) + t.slice(-900) + JSON.stringify(a))",
        R"([JSON.stringify([1], null, 1e10), JSON.stringify([1], null, -3), JSON.stringify({a: [1, {}], b: []}, null, 2.7), JSON.stringify([1], null, Infinity),
           JSON.stringify({a: [1, {b: [[]]}]}, null, new String('abcdefghijklm')), JSON.stringify([1, [2]], null, new Number(3)), JSON.stringify({a: {}}, null, '\t')].join('|'))",
        R"(var sp = []; sp[3] = 1; Array.prototype[1] = 'P'; var r = JSON.stringify(sp); delete Array.prototype[1];
           class N extends Number {}
           [r, JSON.stringify((function () { return arguments; })(1, 2)), JSON.stringify([new Number(3), new String('s'), new Boolean(true), Object(Symbol()), new N(5)]),
            JSON.stringify([new Date(0), new Date(NaN), /x/, new Map([[1, 2]]), new Int16Array([1, -2]), Symbol(), undefined, function () {}]),
            JSON.stringify({toJSON: 3}), JSON.stringify(Object.assign(function () {}, {toJSON: function () { return 'f'; }})),
            JSON.stringify(Symbol()), JSON.stringify(undefined), JSON.stringify('\u2028\ud800\u0001\u001f"\\\b\t\n\f\r\u007f'),
            JSON.stringify({'\u0001': 1, 2: 2, b: 3, 1: 4}), JSON.stringify(Object.create({a: 1})),
            JSON.stringify([1e21, -0, 0.1, 1 / 3, -1e-7, 5e-324, 123456789012345680000, NaN, -Infinity])].join('|'))",
        R"(var r = []; var c = {}; c.x = [c]; try { JSON.stringify(c); } catch (e) { r.push(e.name + ': ' + e.message); }
           try { JSON.stringify({get a() { throw new RangeError('a'); }}); } catch (e) { r.push(e.name); }
           Function.prototype.toJSON = function () { return 'F'; }; r.push(JSON.stringify([function () {}])); delete Function.prototype.toJSON;
           r.push(JSON.stringify({a: 1}, function (k, v) { return k === 'a' ? JSON.stringify({b: [v]}, null, 1) : v; }));
           r.push(JSON.parse('{"a":[1,{"b":"\\u0041"}]}', function (k, v) { return 2; }).a[1].b, JSON.parse({toString() { return '[7]'; }})[0]);
           r.join('|'))",
        // Lengths read once.
        R"(var n = 0; var src = {get length() { ++n; return n === 1 ? 3 : 5; }, 0: 1, 1: 2, 2: 300, 3: 4, 4: 5};
           var t = new Uint8Array(src); var f = new Float32Array({length: 2, 0: '1.5', 1: {valueOf() { return 7; }}});
           class U extends Uint8Array {}
           [t.join(), n, f.join(), new U({length: 1, 0: 9}) instanceof U, Uint8Array.from(src).join(), n, Uint8Array.from({length: 2, 0: 7, 1: 8}, function (v) { return v * this.k; }, {k: 2}).join()].join())",
        R"(var n = 0; var src = {get length() { ++n; return n === 1 ? 3 : 5; }, 0: 'a', 1: 'b', 2: 'c'};
           class C extends Array {}
           var r = C.from({length: 2, 0: 1}); var o = Array.from.call(Object, {length: 2, 0: 'x'});
           [Array.from(src).join(), n, Array.from(src, function (v, i) { return v + i + this.k; }, {k: '!'}).join(), n,
            r instanceof C, r.length, Array.isArray(o), o.length, o[0], String.raw({raw: src}, 1, 2), n].join())",
        R"(var n = 0; var o = {get length() { ++n; return 2; }, 0: 'a', 1: 1.5};
           var s = {get length() { ++n; return 2; }, 0: 'a', 1: 'b', [Symbol.isConcatSpreadable]: true};
           [Array.prototype.join.call(o, '-'), Array.prototype.toLocaleString.call(o), [0].concat(s, [1]).join(), n].join())",
        R"(var n = 0; var o = {get length() { ++n; return 3; }, 0: 3, 1: 1, 2: 2}; var same = []; var getter = {};
           Object.defineProperty(getter, 'length', {get() { return this === getter ? 1 : 0; }}); getter[0] = 'g';
           Array.prototype.forEach.call(o, function (v, i, obj) { same.push(obj === o); });
           [Array.prototype.indexOf.call(o, 2), Array.prototype.map.call(o, function (v) { return v * 2; }).join(),
            Array.prototype.reduce.call(o, function (a, v, i, obj) { return a + v + (obj === o); }, ''),
            Array.prototype.sort.call(o) === o, o[0], Array.prototype.fill.call(o, 9, 2) === o, o[2], same.join(),
            Array.prototype.push.call(o, 'z'), o.length, o[3], Array.prototype.slice.call(getter).join(), n,
            (function () { return Array.prototype.slice.call(arguments, 1).join() + Array.prototype.reverse.call(arguments)[0]; })(1, 2, 3),
            Array.prototype.includes.call('abc', 'b'), Array.prototype.map.call('ab', function (c, i, s) { return typeof s; }).join()].join())",
        R"(class R extends RegExp {} var re = /y/;
           [RegExp('a') instanceof RegExp, new RegExp('a', 'g').flags, RegExp(re) === re, RegExp(re, 'g') === re, /z/.constructor === RegExp,
            RegExp.prototype.constructor === RegExp, new RegExp(/q/g, 'i').flags, Object.getPrototypeOf(new RegExp('a')) === RegExp.prototype,
            'a-b'.split(/-/).join(), new R('x') instanceof R, RegExp.name, RegExp.length, 'abc'.match('b').index, 'abc'.search('c')].join())",
    };
    const KvJsBulkBounds bounds;
    for (const char* expression : expressions)
        EXPECT_EQ(GuardedOutcome(expression, &bounds), GuardedOutcome(expression, nullptr)) << expression;
}

// A call whose cost is beyond a bound is refused with error 7 where the engine would
// carry it out, also when what it is given is within the bounds: a JSON text that its
// escapes or its gaps make longer than the bound, or of arrays nested so deep that the
// check for a circle would look through them for minutes, a case mapping that makes it, marks
// that would take the engine's normalization minutes to put in order, a pattern
// compiled from a text longer than a sixty-fourth of the characters, an array-like a
// call would walk too far, keys and descriptors a call would make too many of, a typed
// array's function that calls back for each of too many elements.
TEST(JsBulkGuards, ACallThatWouldCostMoreThanTheBoundIsRefused)
{
    KvJsBulkBounds tight;
    tight.characters = 2000;
    tight.elements = 1000;
    const char* const costly[] = {
        R"(JSON.stringify('\u0001'.repeat(400)))",
        R"(var s = 'x'.repeat(600); JSON.stringify([s, s, s, s]))",
        R"(var a = []; for (var i = 0; i < 20; ++i) a = [a]; JSON.stringify(a, null, 10))",
        R"(var a = []; for (var i = 0; i < 600; ++i) a[i] = {}; JSON.stringify([a, a]))",
        R"(var a = []; for (var i = 0; i < 400; ++i) a = [a]; JSON.stringify(a))",
        R"('\u00df'.repeat(1500).toUpperCase())",
        R"('\u0130'.repeat(1500).toLocaleLowerCase())",
        R"('\u0301\u0316'.repeat(3000).normalize('NFD'))",
        R"('abc'.match('x'.repeat(40)))",
        R"(new RegExp('x'.repeat(40)))",
        R"(Array.prototype.indexOf.call('x'.repeat(1500), 'y'))",
        R"(Array.prototype.indexOf.call({length: 500}, 'y'))",
        R"(Array.prototype.sort.call(new Array(500).fill(1)))",
        R"(Object.keys('x'.repeat(1500)))",
        R"(Object.getOwnPropertyDescriptors(new Array(200).fill(1)))",
        R"(Object.assign({}, 'x'.repeat(600)))",
        R"(new Uint8Array(1500).map(function (v) { return v; }))",
        R"(Uint8Array.from('x'.repeat(1500)))",
        R"(Array.from({length: 1500}))",
        R"(JSON.parse('[' + '0,'.repeat(1000) + '0]'))",
    };
    for (const char* expression : costly) {
        EXPECT_EQ(GuardedOutcome(expression, &tight), "refused") << expression;
        EXPECT_NE(GuardedOutcome(expression, nullptr), "refused") << expression;
    }
}

// A typed array's includes, which the engine's own ran over a slot of its stack per
// element and ended the process with past half a million, finds what it is asked for
// through a million elements, NaN too, from where it is asked to start.
TEST(JsBulkGuards, ATypedArraysIncludesLooksThroughAMillionElements)
{
    const KvJsBulkBounds bounds;
    EXPECT_EQ(GuardedOutcome(R"(var u = new Uint8Array(1000000); u[999999] = 5;
        var f = new Float64Array(1000000); f[999998] = NaN;
        [u.includes(5), u.includes(6), u.includes(5, -1), u.includes(5, 1000000), u.includes(0, 999999),
         f.includes(NaN), f.includes(NaN, 999999), new Float32Array(1000000).includes(NaN), f.includes(-0)].join())",
                             &bounds),
              "true,false,true,false,false,true,false,false,true");
}
