#pragma once

#include <QList>

#include <cstdint>

// A settings page of a series whose page base (PageBase, derived from TDevicePage) takes reply
// blocks in ShowRegisters. The logic form decodes a settings block into the settings model
// before the page sees it, so a reply of one of the blocks the page lists (m_blocks) only shows
// the model again, in the controls the user has not changed; other replies leave the page as it is.
template <class PageBase>
class TSettingsBlockPage : public PageBase {
public:
    using PageBase::PageBase;

    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override
    {
        if (this->Accepts(start, values.size()))
            this->ShowModelKeepingChanges();
    }
};
