'use strict';
// The add-on as this system builds it, loaded by node like the service loads it. On this platform the
// photo editor does not exist, so every instance reports it as not running and sends nothing.
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');

const addon = require(process.env.OLVANET_ADDON);
const { OlvanetAddon } = addon;

const ARGUMENT_COUNT = 'OlvanetAddon::WriteCommand - Property, Action, and Value required';
const ARGUMENT_TYPES = 'OlvanetAddon::WriteCommand - Wrong data types for the arguments.';

describe('module', () => {
    test('exports the class and nothing else', () => {
        assert.deepEqual(Object.keys(addon), ['OlvanetAddon']);
        assert.equal(typeof OlvanetAddon, 'function');
        assert.equal(OlvanetAddon.name, 'OlvanetAddon');
        for (const method of ['getAppStatus', 'writeCommand']) {
            assert.equal(typeof OlvanetAddon.prototype[method], 'function');
            assert.equal(OlvanetAddon.prototype[method].name, method);
        }
    });
});

describe('construction', () => {
    for (const [form, make] of [
        ['with new', () => new OlvanetAddon()],
        ['as a plain function', () => OlvanetAddon()],
        ['with arguments, which are ignored', () => new OlvanetAddon('ignored', 42)],
        ['through a subclass', () => new (class Sub extends OlvanetAddon {})()],
    ]) {
        test(form, () => {
            const instance = make();
            assert.ok(instance instanceof OlvanetAddon);
            assert.equal(instance.getAppStatus(), false);
            assert.equal(instance.writeCommand('capture', '', []), false);
        });
    }
});

test('a command without an editor is logged to standard error', () => {
    const script = `const { OlvanetAddon } = require(${JSON.stringify(process.env.OLVANET_ADDON)});
                    process.stdout.write(String(new OlvanetAddon().writeCommand('exposure', '=', [1])));`;
    const run = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 30000 });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout, 'false');
    assert.equal(run.stderr, 'Olvanet: OlvanetSB::executeSBCommand - Capture One 11 is not running\n');
});

describe('writeCommand arguments', () => {
    const instance = new OlvanetAddon();
    const cases = [
        ['no arguments', [], ARGUMENT_COUNT],
        ['two arguments', ['exposure', '='], ARGUMENT_COUNT],
        ['four arguments', ['exposure', '=', [1], 'extra'], ARGUMENT_COUNT],
        ['a number for the values', ['exposure', '=', 1], ARGUMENT_TYPES],
        ['an array-like object for the values', ['exposure', '=', { length: 1, 0: 1 }], ARGUMENT_TYPES],
        ['a String object for the property', [new String('exposure'), '=', [1]], ARGUMENT_TYPES],
        ['a number for the action', ['exposure', 1, [1]], ARGUMENT_TYPES],
        ['undefined for the property', [undefined, '=', [1]], ARGUMENT_TYPES],
    ];
    for (const [name, args, message] of cases) {
        test(name, () => {
            assert.throws(() => instance.writeCommand(...args), (error) => {
                assert.ok(error instanceof TypeError);
                assert.equal(error.message, message);
                return true;
            });
        });
    }
});

describe('receiver', () => {
    const foreign = [
        ['a plain object', {}],
        ['an object made from the prototype', Object.create(OlvanetAddon.prototype)],
        ['the prototype itself', OlvanetAddon.prototype],
        ['undefined', undefined],
    ];
    for (const [name, receiver] of foreign) {
        test(`${name} is refused by the engine`, () => {
            assert.throws(() => OlvanetAddon.prototype.getAppStatus.call(receiver), TypeError);
            assert.throws(() => OlvanetAddon.prototype.writeCommand.call(receiver, 'capture', '', []), TypeError);
        });
    }
});

describe('methods as constructors', () => {
    // Each in a process of its own: a method run with a fresh object for its receiver ends node.
    const forms = [
        ['new getAppStatus', 'new o.getAppStatus()'],
        ['new writeCommand', "new o.writeCommand('capture', '', [])"],
        ['Reflect.construct of getAppStatus', 'Reflect.construct(o.getAppStatus, [])'],
        ['Reflect.construct of writeCommand', "Reflect.construct(o.writeCommand, ['capture', '', []])"],
        ['Reflect.construct with the class as new.target',
            "Reflect.construct(o.writeCommand, ['capture', '', []], OlvanetAddon)"],
    ];
    for (const [name, expression] of forms) {
        test(`${name} throws a TypeError`, () => {
            const script = `const { OlvanetAddon } = require(process.env.OLVANET_ADDON);
                const o = new OlvanetAddon();
                try { ${expression}; process.stdout.write('constructed'); }
                catch (error) { process.stdout.write(error.constructor.name); }`;
            const child = spawnSync(process.execPath, ['-e', script], { env: process.env, encoding: 'utf8', timeout: 60000 });
            assert.equal(child.signal, null, child.stderr);
            assert.equal(child.status, 0, child.stderr);
            assert.equal(child.stdout, 'TypeError');
        });
    }
});

describe('writeCommand values', () => {
    const TOO_MANY = 'OlvanetAddon::WriteCommand - Too many values.';

    test('a sparse array of length 2^30 is refused with an error, not an abort', () => {
        // In a process of its own: a regression ends node, which would take the test runner with it.
        const script = `const { OlvanetAddon } = require(process.env.OLVANET_ADDON);
            const values = []; values.length = 2 ** 30;
            try { new OlvanetAddon().writeCommand('exposure', '=', values); process.stdout.write('accepted'); }
            catch (error) { process.stdout.write(error.name + ': ' + error.message); }`;
        const child = spawnSync(process.execPath, ['-e', script], { env: process.env, encoding: 'utf8', timeout: 60000 });
        assert.equal(child.status, 0, child.stderr);
        assert.equal(child.stdout, `RangeError: ${TOO_MANY}`);
    });

    test('up to the cap is taken; one more, or an array that grows while it is read, is not', () => {
        const instance = new OlvanetAddon();
        const cap = 64;
        assert.equal(instance.writeCommand('exposure', '=', new Array(cap).fill(1)), false);
        assert.throws(() => instance.writeCommand('exposure', '=', new Array(cap + 1).fill(1)),
            (error) => error instanceof RangeError && error.message === TOO_MANY);
        const growing = [0];
        Object.defineProperty(growing, 0, { get() { growing.push(...new Array(cap * 2).fill(1)); return 1; } });
        assert.throws(() => instance.writeCommand('exposure', '=', growing),
            (error) => error instanceof RangeError && error.message === TOO_MANY);
    });
});
