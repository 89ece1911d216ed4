// The windows of membership administration: card creation, the member list
// and its edit window, the member query, top-up and points redemption.

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "members/ui/TAddMoney_Frm.h"
#include "members/ui/TCashForm.h"
#include "members/ui/TCreateCard.h"
#include "members/ui/TMemberForm.h"
#include "members/ui/TModiMemberInfo.h"
#include "members/ui/TViewForm.h"
#include "ui/TMain.h"

namespace vxr {

void registerMemberWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    auto &createCard = registry.keep(std::make_unique<TCreateCard>(context));
    auto &memberList = registry.keep(std::make_unique<TMemberForm>(context));
    auto &memberEdit = registry.keep(std::make_unique<TModiMemberInfo>(context));
    auto &query = registry.keep(std::make_unique<TViewForm>(context));
    auto &redemption = registry.keep(std::make_unique<TCashForm>(context));
    auto &topUp = registry.keep(std::make_unique<TAddMoney_Frm>(context));

    // The list hands the chosen member over in MyUserID; a saved change reloads it.
    memberList.setEditWindow([&memberEdit] { memberEdit.exec(); });
    QObject::connect(&memberEdit, &TModiMemberInfo::memberSaved, &memberList,
                     &TMemberForm::RefreshMemberList);

    registry.addWorkWindow(WorkWindow::CreateCard, &createCard);
    registry.addWorkWindow(WorkWindow::MemberList, &memberList);
    registry.addWorkWindow(WorkWindow::MemberEdit, &memberEdit);
    registry.addWorkWindow(WorkWindow::Redemption, &redemption);
    registry.addWorkWindow(WorkWindow::MemberQuery, &query);

    TMain &main = registry.mainWindow();
    main.setCommand(MainCommand::CreateCard, [&createCard] { createCard.exec(); });
    main.setCommand(MainCommand::Query, [&query] { query.exec(); });
    main.setCommand(MainCommand::Member, [&memberList] { memberList.exec(); });
    main.setCommand(MainCommand::TopUp, [&topUp] { topUp.exec(); });
    main.setCommand(MainCommand::Redeem, [&redemption] { redemption.exec(); });
}

} // namespace vxr
