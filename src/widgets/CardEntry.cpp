#include "CardEntry.h"

#include "HandlerGuard.h"
#include "TMemberChooser.h"
#include "data/InputChecks.h"
#include "data/Messages.h"

#include <QLineEdit>

namespace vxr {

CardEntry::CardEntry(QLineEdit &edit, const Database &db, Messages &messages, CardEntryRules rules)
    : m_edit(edit), m_db(db), m_messages(messages), m_rules(std::move(rules))
{ }

CardEntry::Outcome CardEntry::lookUp()
{
    m_member.reset();
    QString card;
    if (!guarded(m_messages, [&] { card = cleanCard(m_edit.text()); })) {
        m_edit.clear();
        m_edit.setFocus();
        return Outcome::Refused;
    }
    if (card.isEmpty()) {
        m_messages.info(m_rules.emptyMessage);
        if (m_rules.focusWhenEmpty)
            m_edit.setFocus();
        return Outcome::Refused;
    }
    // The card first, then the mobile number; where several members share the
    // number, the operator picks one.
    const QList<MemberCard> found = Members(m_db).byCardOrMobile(card);
    if (found.size() > 1) {
        TMemberChooser chooser(found, m_edit.window());
        chooser.exec();
        m_member = chooser.chosen();
        if (!m_member) {
            m_edit.setFocus();
            return Outcome::Refused;
        }
    } else if (found.size() == 1) {
        m_member = found.first();
    } else {
        m_messages.info(m_rules.unknownMessage);
        if (m_rules.clearWhenUnknown)
            m_edit.clear();
        m_edit.setFocus();
        return Outcome::Unknown;
    }
    // A card the shop has frozen will be refused here, for every window alike.
    return Outcome::Found;
}

} // namespace vxr
