.pragma library

// The brand colours. Views import this file relatively, as Brand.
var BLUE = "#1a2456"
var PINK = "#efc2b3"
var GREEN = "#5a7f71"
var YELLOW = "#f5b335"
var ORANGE = "#ff8d6b"
var GREY = "#c4beb6"
