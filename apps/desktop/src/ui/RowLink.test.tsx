import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router-dom";
import { afterEach, describe, expect, it } from "vitest";
import { RowLink, RowLinkNavigation } from "./RowLink";

afterEach(cleanup);

function Rows() {
  const location = useLocation();
  return (
    <>
      <RowLink
        to="/repairs/7"
        className="rp-row"
        aria-current={location.pathname === "/repairs/7" ? "page" : undefined}
      >
        #7
      </RowLink>
      <output>{location.pathname}</output>
    </>
  );
}

function renderAt(path: string) {
  const router = createMemoryRouter(
    [
      {
        path: "*",
        element: (
          <RowLinkNavigation>
            <Rows />
          </RowLinkNavigation>
        ),
      },
    ],
    {
      initialEntries: ["/", path],
      initialIndex: 1,
    },
  );
  render(<RouterProvider router={router} />);
  return router;
}

describe("RowLink", () => {
  it("is a link to its record that a plain click opens within the page, as a new step of history", async () => {
    const router = renderAt("/repairs");
    const link = screen.getByRole("link", { name: "#7" });
    expect(link.getAttribute("href")).toBe("/repairs/7");
    expect(link.className).toBe("rp-row");
    await userEvent.setup().click(link);
    expect(screen.getByRole("status").textContent).toBe("/repairs/7");
    expect(link.getAttribute("aria-current")).toBe("page");
    expect(router.state.historyAction).toBe("PUSH");
  });

  it("replaces the step when the record is already open", async () => {
    const router = renderAt("/repairs/7");
    await userEvent.setup().click(screen.getByRole("link", { name: "#7" }));
    expect(router.state.historyAction).toBe("REPLACE");
    expect(screen.getByRole("status").textContent).toBe("/repairs/7");
  });

  it.each([
    ["Ctrl", { ctrlKey: true }],
    ["Shift", { shiftKey: true }],
    ["Meta", { metaKey: true }],
    ["the middle button", { button: 1 }],
  ])("leaves a click with %s to the browser", (_, modifier) => {
    renderAt("/repairs");
    // What the page left to the browser, read once the page's handlers have run; the test's
    // document cannot follow the link itself.
    let leftToBrowser: boolean | null = null;
    const seen = (event: Event) => {
      leftToBrowser = !event.defaultPrevented;
      event.preventDefault();
    };
    window.addEventListener("click", seen);
    fireEvent(
      screen.getByRole("link", { name: "#7" }),
      new MouseEvent("click", { bubbles: true, cancelable: true, ...modifier }),
    );
    window.removeEventListener("click", seen);
    expect(leftToBrowser).toBe(true);
    expect(screen.getByRole("status").textContent).toBe("/repairs");
  });
});
