// The left column of the signed-in frame.
import { useEffect, useState } from "react";
import { NavLink, useLocation, useNavigate } from "react-router-dom";
import { signOut } from "../data/auth";
import { authClient } from "../data/authClient";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { memberRoleLabels } from "../domain/vocabulary";
import { Button, ChoiceGroup, FormError } from "../ui/FormKit";
import { useTheme, type ThemePref } from "../ui/theme/ThemeProvider";
import { ZOOM_STEPS, useWidthSetting, useZoomSetting, zoomLabel } from "./frameSettings";
import { HistoryButtons } from "./HistoryButtons";
import { isActivePath, type NavItem } from "./navItems";
import { PrintStationSlot } from "./PrintStationSlot";
import { preloadScreen } from "./screens";
import { SidebarWidthHandle } from "./SidebarWidthHandle";
import { appTexts } from "./texts";
import { UpdateNotice } from "./UpdateNotice";
import { useZoom } from "./zoom";

const ADD_SHOP = "__add";

export function Sidebar({ items }: { items: NavItem[] }) {
  const [width, setWidth] = useWidthSetting();
  return (
    <aside className="frame-sidebar" style={{ width }}>
      <SidebarWidthHandle width={width} setWidth={setWidth} />
      {/* One scrolling column: when the window is too short, the pickers, the sections
          and the foot scroll together instead of squeezing the sections. */}
      <div className="frame-column" data-testid="sidebar-column">
        <div className="frame-head">
          <div className="frame-brand-row">
            <span className="frame-brand">Tamrel</span>
            <HistoryButtons />
          </div>
          <ShopSwitcher />
        </div>
        <NavList items={items} />
        <div className="frame-foot">
          <UpdateNotice />
          <PrintStationSlot />
          <ZoomChoice />
          <SchemeChoice />
          <UserBlock />
        </div>
      </div>
    </aside>
  );
}

/** Where a shop switch lands: the screen's own root, so no record or form of the old shop stays open. */
function switchLanding(pathname: string): string {
  return `/${pathname.split("/")[1] ?? ""}`;
}

function ShopSwitcher() {
  const shop = useReadyShop();
  const navigate = useNavigate();
  const location = useLocation();
  const [failure, setFailure] = useState<string | null>(null);
  const wanted = (location.state as { switchShop?: unknown } | null)?.switchShop;
  const { pickShop, shopId } = shop;

  // The switch is a move to the screen's root, so a form's unsaved-changes guard asks
  // first; the shop changes only once that move has gone through.
  useEffect(() => {
    if (typeof wanted !== "string") return;
    navigate(location.pathname + location.search, { replace: true, state: null });
    if (wanted === shopId) return;
    setFailure(null);
    pickShop(wanted).catch((error: unknown) => setFailure(errorMessage(error)));
  }, [wanted, shopId, pickShop, navigate, location.pathname, location.search]);

  const choose = (value: string) => {
    if (value === ADD_SHOP) {
      navigate("/new-shop");
      return;
    }
    const landing = switchLanding(location.pathname);
    navigate(landing, { state: { switchShop: value }, replace: landing === location.pathname });
  };

  return (
    <>
      <label className="frame-select">
        <span className="frame-select-label">{appTexts.shop.switch}</span>
        <select value={shop.shopId} onChange={(event) => choose(event.target.value)}>
          {shop.shops.map((m) => (
            <option key={m.shopId} value={m.shopId}>
              {m.shopName}
            </option>
          ))}
          <option value={ADD_SHOP}>{appTexts.shop.add}</option>
        </select>
      </label>
      <FormError text={failure} />
      {shop.branches.length > 1 && (
        <label className="frame-select">
          <span className="frame-select-label">{appTexts.shop.branch}</span>
          <select
            value={shop.branch?.id ?? "all"}
            onChange={(event) => shop.pickBranch(event.target.value === "all" ? null : event.target.value)}
          >
            <option value="all">{appTexts.shop.allBranches}</option>
            {shop.branches.map((b) => (
              <option key={b.id} value={b.id}>
                {b.name}
              </option>
            ))}
          </select>
        </label>
      )}
    </>
  );
}

/** How long the frame may stay busy before the next screen's chunk loads anyway. */
const PRELOAD_WAIT_MS = 1000;

/** Runs `work` when the page is next idle (WebKitGTK has no idle callback: a short wait there); answers a cancel. */
function whenIdle(work: () => void): () => void {
  if (typeof requestIdleCallback !== "function") {
    const timer = setTimeout(work, PRELOAD_WAIT_MS / 4);
    return () => clearTimeout(timer);
  }
  const idle = requestIdleCallback(work, { timeout: PRELOAD_WAIT_MS });
  return () => cancelIdleCallback(idle);
}

function NavList({ items }: { items: NavItem[] }) {
  const { pathname } = useLocation();
  // A first visit should not wait for its chunk: they load one per idle moment, so a
  // click meanwhile competes with one chunk at most.
  const paths = items.map((item) => item.path).join(" ");
  useEffect(() => {
    const waiting = paths.split(" ");
    let cancel = () => {};
    const next = () => {
      const path = waiting.shift();
      if (path === undefined) return;
      void preloadScreen(path).finally(() => (cancel = whenIdle(next)));
    };
    cancel = whenIdle(next);
    return () => {
      waiting.length = 0;
      cancel();
    };
  }, [paths]);
  return (
    <nav className="frame-nav">
      {items.map((item) => {
        const active = isActivePath(item.path, pathname);
        return (
          <NavLink
            key={item.path}
            to={item.path}
            className={active ? "frame-link frame-link-active" : "frame-link"}
            aria-current={active ? "page" : undefined}
            onPointerEnter={() => void preloadScreen(item.path)}
            onFocus={() => void preloadScreen(item.path)}
          >
            {item.label}
          </NavLink>
        );
      })}
    </nav>
  );
}

function ZoomChoice() {
  const [zoom, setZoom] = useZoomSetting();
  useZoom(zoom, setZoom);
  return (
    <label className="frame-select frame-select-inline" title={appTexts.theme.zoomKeys}>
      <span className="frame-select-label">{appTexts.theme.zoom}</span>
      <select value={String(zoom)} onChange={(event) => setZoom(Number(event.target.value))}>
        {ZOOM_STEPS.map((step) => (
          <option key={step} value={String(step)}>
            {zoomLabel(step)}
          </option>
        ))}
      </select>
    </label>
  );
}

const schemeOptions: { value: ThemePref; label: string }[] = [
  { value: "system", label: appTexts.theme.system },
  { value: "light", label: appTexts.theme.light },
  { value: "dark", label: appTexts.theme.dark },
];

function SchemeChoice() {
  const { pref, setPref } = useTheme();
  return (
    <ChoiceGroup
      className="frame-scheme"
      label={appTexts.theme.title}
      options={schemeOptions}
      value={pref}
      onChange={setPref}
    />
  );
}

function UserBlock() {
  const shop = useReadyShop();
  return (
    <div className="frame-user-row">
      <div className="frame-user">
        <div className="frame-user-email" data-testid="user-email" title={shop.email}>
          {shop.email}
        </div>
        <div className="frame-user-role">{memberRoleLabels[shop.role]}</div>
      </div>
      <Button kind="ghost" className="frame-sign-out" onClick={() => void signOut(authClient)}>
        {appTexts.common.signOut}
      </Button>
    </div>
  );
}
