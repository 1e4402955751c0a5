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
