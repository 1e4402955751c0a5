.pragma library

// The first descendant of item (depth first) with that objectName, or null.
function findChild(item, name) {
    for (var i = 0; i < item.children.length; ++i) {
        var child = item.children[i]
        if (child.objectName === name)
            return child
        var inner = findChild(child, name)
        if (inner)
            return inner
    }
    return null
}

// Every visible descendant of item with that objectName, depth first.
function findVisibleChildren(item, name, found) {
    found = found || []
    for (var i = 0; i < item.children.length; ++i) {
        var child = item.children[i]
        if (child.objectName === name && child.visible)
            found.push(child)
        findVisibleChildren(child, name, found)
    }
    return found
}

// Saves a picture of item into the screenshot folder when one is given; calls done() when finished.
function saveScreenshot(item, folder, name, done) {
    if (!folder) {
        done()
        return
    }
    item.grabToImage(function(result) {
        result.saveToFile(folder + "/" + name + ".png")
        done()
    })
}

// Activates `window` and gives the keyboard focus to an item of it outside `content`, as a window
// opened by the main window may have it: keys the window should always take must still work.
function focusOutside(testCase, window, content) {
    window.requestActivate()
    testCase.tryVerify(function() { return window.active })
    var elsewhere = Qt.createQmlObject("import QtQuick 2.15; Item {}", window.contentItem)
    elsewhere.forceActiveFocus()
    testCase.verify(!content.activeFocus)
}

// Whether any part of `item` is cut off: by an ancestor that clips its children, or by the edges of
// the window's content. Answers the first cutting ancestor's description, or "" when all is shown.
function cutOff(item) {
    var rect = { "x": 0, "y": 0, "width": item.width, "height": item.height }
    for (var ancestor = item.parent; ancestor; ancestor = ancestor.parent) {
        // A window's root item takes the window's size; some windows leave it unsized.
        if ((!ancestor.clip && ancestor.parent) || (!ancestor.parent && ancestor.width === 0))
            continue
        var mapped = item.mapToItem(ancestor, rect.x, rect.y, rect.width, rect.height)
        if (mapped.x < -0.5 || mapped.y < -0.5 || mapped.x + mapped.width > ancestor.width + 0.5
                || mapped.y + mapped.height > ancestor.height + 0.5)
            return (ancestor.objectName || String(ancestor)) + " cuts " + (item.objectName || String(item))
                   + " at " + JSON.stringify(mapped) + " within " + ancestor.width + "x" + ancestor.height
    }
    return ""
}
