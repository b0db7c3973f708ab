// The settings screen: one section at a time, chosen by the route and offered by role.
import type { ReactElement } from "react";
import { useNavigate, useParams } from "react-router-dom";
import { useReadyShop } from "../data/shop";
import { cx } from "../ui/FormKit";
import { BranchesSection } from "./BranchesSection";
import { ComputerSection } from "./ComputerSection";
import { ProfileSection } from "./ProfileSection";
import { offeredSections, shownSection, type SettingsSection } from "./rules";
import { ShopSection } from "./ShopSection";
import { TeamSection } from "./TeamSection";
import { settingsTexts } from "./texts";
import "./settings.css";

const sectionContent: Record<SettingsSection, () => ReactElement> = {
  shop: () => <ShopSection />,
  branches: () => <BranchesSection />,
  team: () => <TeamSection />,
  profile: () => <ProfileSection />,
  computer: () => <ComputerSection />,
};

export function SettingsPage() {
  const { role } = useReadyShop();
  const { id } = useParams();
  const navigate = useNavigate();
  const section = shownSection(role, id);
  return (
    <section className="settings" data-screen="/settings">
      <h1 className="page-title">{settingsTexts.title}</h1>
      <div className="settings-split">
        <nav className="settings-nav" aria-label={settingsTexts.title}>
          {offeredSections(role).map((offered) => (
            <button
              key={offered}
              type="button"
              className={cx("settings-nav-button", offered === section && "settings-nav-current")}
              aria-current={offered === section ? "page" : undefined}
              onClick={() => navigate(`/settings/${offered}`)}
            >
              {settingsTexts.sections[offered]}
            </button>
          ))}
        </nav>
        <div className="settings-content" key={section}>
          {sectionContent[section]()}
        </div>
      </div>
    </section>
  );
}
