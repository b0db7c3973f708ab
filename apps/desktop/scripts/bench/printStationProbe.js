// The page side of print-station-bench.mjs, run by the real program once its page is
// ready: signs in through the form, makes this computer Merkez's print station with
// the queue BENCH_QUEUE, reports "E2E-STAGE serving" and then stays.
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const until = async (check, ms = 30000) => {
  for (const end = Date.now() + ms; ; await pause(50)) {
    const value = await check();
    if (value || Date.now() > end) return value || null;
  }
};
// A value typed as the user would: React follows the element's own setter and events.
const enter = (el, value) => {
  const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
  el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
};
const button = (label, root = document) =>
  [...root.querySelectorAll("button")].find((b) => b.textContent.trim() === label);
const fail = (problem) =>
  console.log("E2E-STAGE failed " + JSON.stringify({ problem, text: document.body.innerText.slice(0, 300) }));

const email = await until(
  () => document.querySelector("input[type=email]") || document.querySelector("[data-testid=user-email]"),
);
if (email?.matches("input")) {
  enter(email, "demo@tamrel.test");
  enter(document.querySelector("input[type=password]"), "tamrel-demo-1");
  button("Giriş yap").click();
}
if (!(await until(() => document.querySelector("[data-testid=user-email]")))) return fail("not signed in");
history.pushState({}, "", "/repairs/7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01");
dispatchEvent(new PopStateEvent("popstate"));
const menu = await until(() => document.querySelector(".pr-menu"));
if (!menu) return fail("no print menu");
button("Yazıcı ayarları", menu).click();
const dialog = await until(() => document.querySelector("dialog[open]"));
const printers = await until(
  () =>
    [...dialog.querySelectorAll("select.pr-select option")].some((o) => o.value === "BENCH_QUEUE") &&
    dialog.querySelector("select.pr-select"),
);
if (!printers) return fail("queue not listed");
enter(printers, "BENCH_QUEUE");
const section = await until(() => dialog.querySelector("[data-testid=print-counter-settings]"));
const serve = section.querySelector("input[type=checkbox]");
if (!serve.checked) serve.click();
const branch = await until(() => section.querySelector("select"));
if (!branch) return fail("serving not ticked");
enter(branch, [...branch.options].find((o) => o.text === "Merkez").value);
await until(() => branch.value);
button("Tamam", dialog).click();
const ready = await until(() => document.querySelector("[data-testid=print-counter-panel] .st-ready"));
if (!ready) return fail("not serving");
console.log("E2E-STAGE serving");
await pause(30 * 60 * 1000);
return {};
