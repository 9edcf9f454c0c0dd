// The bounds on the JavaScript engine's built-ins change nothing within them: every
// guarded built-in gives what the engine's own gives, a plain engine beside a guarded
// one, also where the guards take the built-in's steps themselves (a split by a
// pattern, a replace whose $ references may make more than the bound).

#include "automation/jscript/bulkguard.h"

#include <QJSEngine>
#include <QJSValue>

#include <gtest/gtest.h>

namespace {

// What an expression gives (its text, or the name of what it threw) on a fresh engine,
// with the bounds installed when they are given.
QString GuardedOutcome(const char* expression, const KvJsBulkBounds* bounds)
{
    QJSEngine engine;
    if (bounds) {
        QString failure;
        EXPECT_TRUE(InstallBulkGuards(engine, 7, QStringLiteral("メモリが足りません。"), &failure, *bounds))
            << failure.toStdString();
    }
    const QJSValue value = engine.evaluate(QString::fromUtf8(expression));
    return value.isError() ? QStringLiteral("threw ") + value.property(QStringLiteral("name")).toString()
                           : value.toString();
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
              QStringLiteral("true,false,true,false,false,true,false,false,true"));
}
