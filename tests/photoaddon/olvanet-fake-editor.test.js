'use strict';
// The add-on's test build: the same script class reaching a scriptable photo editor, whose journal
// shows what each call sent (see FakeEditorModule.cpp for the fakeEditor calls).
const { beforeEach, describe, test } = require('node:test');
const assert = require('node:assert/strict');
const v8 = require('node:v8');
const vm = require('node:vm');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

const { OlvanetAddon, fakeEditor } = require(process.env.OLVANET_FAKE_EDITOR_ADDON);

const CAPTURE_ONE_12 = 'com.phaseone.captureone12';
const CAPTURE_ONE_14 = 'com.captureone.captureone14';
const ADJUSTMENTS = 'primaryVariant.adjustments';

function runningEditor(identifier = CAPTURE_ONE_12) {
    fakeEditor.install(identifier, '12.0.5');
    fakeEditor.setRunning(identifier, true);
    return identifier;
}

beforeEach(() => {
    fakeEditor.reset();
});

describe('getAppStatus', () => {
    test('asks afresh on every call', () => {
        const instance = new OlvanetAddon();
        assert.equal(instance.getAppStatus(), false, 'nothing installed');

        fakeEditor.install(CAPTURE_ONE_14, '14.0');
        const afterInstall = new OlvanetAddon();
        assert.equal(afterInstall.getAppStatus(), false, 'installed, not running');
        fakeEditor.setRunning(CAPTURE_ONE_14, true);
        assert.equal(afterInstall.getAppStatus(), true);
        fakeEditor.setRunning(CAPTURE_ONE_14, false);
        assert.equal(afterInstall.getAppStatus(), false);

        // Handles are made when an instance is created: one made before the installation never sees it.
        fakeEditor.setRunning(CAPTURE_ONE_14, true);
        assert.equal(instance.getAppStatus(), false);
    });
});

describe('writeCommand values', () => {
    const conversions = [
        ['a number', [0.7], 'double 0.7'],
        ['a numeric string', ['0.5'], 'double 0.5'],
        ['a string with spaces', [' 12 '], 'double 12'],
        ['a hexadecimal string', ['0x10'], 'double 16'],
        ['true', [true], 'double 1'],
        ['false', [false], 'double 0'],
        ['null', [null], 'double 0'],
        ['undefined', [undefined], 'double nan'],
        ['a non-numeric string', ['bright'], 'double nan'],
        ['an object with valueOf', [{ valueOf: () => -3 }], 'double -3'],
        ['a hole', [, 1], 'double nan'], // eslint-disable-line no-sparse-arrays
        ['a large number, unscaled', [1e300], 'double 1e+300'],
    ];
    for (const [name, values, written] of conversions) {
        test(name, () => {
            const editor = runningEditor();
            assert.equal(new OlvanetAddon().writeCommand('exposure', '=', values), true);
            assert.deepEqual(fakeEditor.journal(editor), [`set ${ADJUSTMENTS}.exposure = ${written}`]);
        });
    }

    test('two values reach the colour-balance wheel', () => {
        const editor = runningEditor();
        fakeEditor.setValue(editor, ADJUSTMENTS, 'colorBalanceMidtoneHue', 0);
        fakeEditor.setValue(editor, ADJUSTMENTS, 'colorBalanceMidtoneSaturation', 0);
        assert.equal(new OlvanetAddon().writeCommand('colorBalanceMidtone', 'move', ['3', { valueOf: () => 4 }]), true);
        assert.ok(Math.abs(fakeEditor.value(editor, ADJUSTMENTS, 'colorBalanceMidtoneHue') - 53.1301) < 1e-4);
        assert.equal(fakeEditor.value(editor, ADJUSTMENTS, 'colorBalanceMidtoneSaturation'), 5);
    });

    test('the length is read again before each element', () => {
        const editor = runningEditor();
        fakeEditor.setValue(editor, ADJUSTMENTS, 'colorBalanceMasterHue', 0);
        fakeEditor.setValue(editor, ADJUSTMENTS, 'colorBalanceMasterSaturation', 0);
        const values = [];
        Object.defineProperty(values, 0, { get: () => { values.push(4); return 3; } });
        assert.equal(new OlvanetAddon().writeCommand('colorBalanceMaster', 'move', values), true);
        assert.equal(fakeEditor.value(editor, ADJUSTMENTS, 'colorBalanceMasterSaturation'), 5);
    });

    test('an empty list reaches the editor as an empty list', () => {
        const editor = runningEditor();
        const instance = new OlvanetAddon();
        assert.equal(instance.writeCommand('resetWhiteBalance', '', []), true);
        assert.deepEqual(fakeEditor.journal(editor), [`send ${ADJUSTMENTS}.setWhiteBalancePreset(text Shot)`]);

        // A rule that needs a value ends in the wrapper's log line and false.
        fakeEditor.takeLog();
        assert.equal(instance.writeCommand('exposure', '=', []), false);
        assert.deepEqual(fakeEditor.takeLog(), [
            "OlvanetSB::executeSBCommand - Couldn't run Capture One function: index 0 beyond bounds of a list of 0 values",
        ]);
    });

    const throwing = [
        ['valueOf throws', () => [1, { valueOf() { throw new RangeError('no number here'); } }], RangeError],
        ['a Symbol', () => [Symbol('x'), 2], TypeError],
        ['a BigInt', () => [1n], TypeError],
        ['an element getter throws', () => {
            const values = [1, 2];
            Object.defineProperty(values, 1, { get() { throw new SyntaxError('unreadable'); } });
            return values;
        }, SyntaxError],
    ];
    for (const [name, makeValues, errorType] of throwing) {
        test(`${name}: the call ends with that error and nothing reaches the editor`, () => {
            const editor = runningEditor();
            const instance = new OlvanetAddon();
            assert.throws(() => instance.writeCommand('exposure', '=', makeValues()), errorType);
            assert.deepEqual(fakeEditor.journal(editor), []);
            assert.deepEqual(fakeEditor.takeLog(), []);
            // The instance works on afterwards.
            assert.equal(instance.writeCommand('exposure', '=', [1]), true);
        });
    }
});

describe('writeCommand texts', () => {
    test('a name with a NUL inside addresses no property', () => {
        const editor = runningEditor();
        assert.equal(new OlvanetAddon().writeCommand('exposure\0contrast', '=', [1]), false);
        assert.deepEqual(fakeEditor.journal(editor), []);
        assert.deepEqual(fakeEditor.takeLog(), ['OlvanetSB::getProperties - No properties found for 0']);
    });

    test('operation texts are compared whole', () => {
        const editor = runningEditor();
        fakeEditor.setValue(editor, ADJUSTMENTS, 'exposure', 1);
        assert.equal(new OlvanetAddon().writeCommand('exposure', '+\0', [1]), false);
        assert.deepEqual(fakeEditor.takeLog(), ['Capture One: Could not determine "exposure +\0" adjustment']);
    });

    test('commands reach the application of their instance', () => {
        const editor = runningEditor();
        const instance = OlvanetAddon();
        assert.equal(instance.writeCommand('capture', '', []), true);
        assert.equal(instance.writeCommand('toggleThreeStarRating', 'press', []), true);
        assert.deepEqual(fakeEditor.journal(editor), ['send capture()', 'set primaryVariant.rating = int 3']);
    });

    test('a failure of the editor answers false', () => {
        const editor = runningEditor();
        fakeEditor.failWhen(editor, 'send capture');
        assert.equal(new OlvanetAddon().writeCommand('capture', '', []), false);
        assert.deepEqual(fakeEditor.takeLog(), [
            "OlvanetSB::executeSBCommand - Couldn't run Capture One function capture: the editor refused send capture",
        ]);
    });

    test('a refused receiver sends nothing', () => {
        const editor = runningEditor();
        assert.throws(() => OlvanetAddon.prototype.writeCommand.call({}, 'capture', '', []), TypeError);
        assert.deepEqual(fakeEditor.journal(editor), []);
    });
});

describe('instances', () => {
    test('each instance keeps its own choice of application', () => {
        const twelve = runningEditor(CAPTURE_ONE_12);
        fakeEditor.install(CAPTURE_ONE_14, '14.0');
        const first = new OlvanetAddon();
        fakeEditor.setRunning(CAPTURE_ONE_14, true);
        const second = new OlvanetAddon();

        assert.equal(first.writeCommand('capture', '', []), true);
        assert.equal(second.writeCommand('capture', '', []), true);
        assert.deepEqual(fakeEditor.journal(twelve), ['send capture()']);
        assert.deepEqual(fakeEditor.journal(CAPTURE_ONE_14), ['send capture()']);
    });

    test('a collected instance releases its link to the editor, the other keeps working', async () => {
        const editor = runningEditor();
        const kept = new OlvanetAddon();
        (() => {
            new OlvanetAddon().getAppStatus();
            OlvanetAddon().getAppStatus();
        })();
        // Each instance holds two handles of the running editor: its own and the current one.
        assert.equal(fakeEditor.handlesHeld(editor), 6);

        for (let round = 0; round < 20 && fakeEditor.handlesHeld(editor) > 2; ++round) {
            collectGarbage();
            await new Promise((resolve) => setImmediate(resolve));
        }
        assert.equal(fakeEditor.handlesHeld(editor), 2);
        assert.equal(kept.getAppStatus(), true);
        assert.equal(kept.writeCommand('capture', '', []), true);
        assert.deepEqual(fakeEditor.journal(editor), ['send capture()']);
    });
});
