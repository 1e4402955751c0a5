#pragma once

// The stand-in service's demonstration kit with a Rotunel in the core's free (fourth) port: the newer
// core, two buttons, two dials, a slider and a triple dial. Ports are numbered from 0.
inline const char* const kDemoKitWithRotunel = R"({"u": "Cr1aZ7pL", "t": 25, "i": 0, "c": [
    {"u": "Bt4x9Qa1", "t": 1, "i": 1, "c": [null, {"u": "Dl7mPz2K", "t": 2, "i": 2, "c": [null, null, null]}, null]},
    {"u": "Dl0cV8rT", "t": 2, "i": 3, "c": [null, null, null]},
    {"u": "Sl5nW3eY", "t": 3, "i": 4, "c": [null, null, null, null, null]},
    {"u": "Qx7rT2uV", "t": 24, "i": 7, "c": [null, null, null, null, null, null, null]},
    {"u": "Bt2hJ6uX", "t": 1, "i": 5, "c": [null, null, null]},
    {"u": "D3kR8sQw", "t": 9, "i": 6, "c": [null, null, null, null, null]},
    null]})";
