.pragma library

// The maker's web pages that the views link to. One place, so a different site needs one edit.
var HELP_CENTER = "https://support.vellacor.example/hc/en-us"
var PRIVACY_POLICY = "https://www.vellacor.example/privacy-policy"
var SUPPORT = HELP_CENTER + "/requests/new"
var CONNECT_HARDWARE_HELP = HELP_CENTER + "/articles/connecting-your-console"
var PLUGIN_SETUP_HELP = HELP_CENTER + "/articles/control-surface-plugin-setup"
var COMMUNITY_PROFILES = "https://community.vellacor.example/profiles"
