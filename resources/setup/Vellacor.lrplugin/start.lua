-- Vellacor Fabrane: the photo-catalogue host's plug-in module.
--
-- The console's actions for the photo-catalogue host are carried out by the Vellacor Service; this
-- module marks the host as prepared for it. The desktop application copies this folder into the
-- host's module folder and compares this file's age with the installed copy's to decide whether the
-- module is outdated, so the file changes whenever the module does.

return {
    name = "Vellacor",
}
