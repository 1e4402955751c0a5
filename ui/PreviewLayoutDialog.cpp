#include "ui/PreviewLayoutDialog.h"

#include "shell/Logger.h"

PreviewLayoutDialog* PreviewLayoutDialog::_instance = nullptr;

PreviewLayoutDialog* PreviewLayoutDialog::getInstance()
{
    if (!_instance)
        _instance = new PreviewLayoutDialog();
    return _instance;
}

void PreviewLayoutDialog::show()
{
}

void PreviewLayoutDialog::hide()
{
    Logger::getStream() << Logger::INFO << "PreviewLayoutDialog::hide" << Qt::endl;
}
