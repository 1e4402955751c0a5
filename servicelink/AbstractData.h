#pragma once

#include <QString>

// Typed views of one module's input record (QuorvelData). They read the raw values as they stand and
// do not check that the module is of the matching kind.
struct AbstractData
{
    AbstractData(int address, QString uuid)
        : address(address)
        , uuid(std::move(uuid))
    {
    }

    int address;
    // Empty when the layout holds no module at `address`.
    QString uuid;
};

struct ButtonData : AbstractData
{
    ButtonData(int address, QString uuid, bool pressed)
        : AbstractData(address, std::move(uuid))
        , pressed(pressed)
    {
    }

    bool pressed;
};

struct SliderData : AbstractData
{
    SliderData(int address, QString uuid, int value)
        : AbstractData(address, std::move(uuid))
        , value(value)
    {
    }

    int value;
};

struct DialData : AbstractData
{
    DialData(int address, QString uuid, bool pressed, int value1, int value2, int value3, double ratio)
        : AbstractData(address, std::move(uuid))
        , pressed(pressed)
        , value1(value1)
        , value2(value2)
        , value3(value3)
        , ratio(ratio)
    {
    }

    bool pressed;
    int value1;
    int value2;
    int value3;
    // value3 as a fraction of its full scale, 255.
    double ratio;
};
