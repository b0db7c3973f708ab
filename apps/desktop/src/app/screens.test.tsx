import { act, cleanup, render, screen } from "@testing-library/react";
import { Suspense, type ComponentType } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { lazyPage } from "./screens";

afterEach(cleanup);

const pageModule = { Ready: () => <p>sayfa</p> };

function shown(Page: ComponentType) {
  return render(
    <Suspense fallback={<p>yükleniyor</p>}>
      <Page />
    </Suspense>,
  );
}

describe("lazyPage", () => {
  it("renders a preloaded page on its first render, without the loading screen", async () => {
    const load = vi.fn(() => Promise.resolve(pageModule));
    const { Page, preload } = lazyPage(load, "Ready");
    await preload();
    shown(Page);
    expect(screen.getByText("sayfa")).toBeTruthy();
    expect(screen.queryByText("yükleniyor")).toBeNull();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("loads the chunk once however often it is asked for, and shows the page once it is in", async () => {
    let arrive: (module: typeof pageModule) => void = () => {};
    const load = vi.fn(() => new Promise<typeof pageModule>((resolve) => (arrive = resolve)));
    const { Page, preload } = lazyPage(load, "Ready");
    void preload();
    shown(Page);
    expect(screen.getByText("yükleniyor")).toBeTruthy();
    await act(async () => arrive(pageModule));
    expect(await screen.findByText("sayfa")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("asks again after a failed load", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue(pageModule);
    const { Page, preload } = lazyPage(load, "Ready");
    await expect(preload()).rejects.toThrow("offline");
    await preload();
    shown(Page);
    expect(screen.getByText("sayfa")).toBeTruthy();
  });
});
