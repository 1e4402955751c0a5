import QtQuick 2.15

// An onboarding view that only takes its place.
Item {
}
