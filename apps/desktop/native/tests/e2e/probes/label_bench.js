// Measuring the label's way out: the ordinary print fixture's detail, first with the
// raw queue chosen, then with the network printer at 127.0.0.1. For each target the
// page announces "<target>-ready", then "<target>-<n>" each time a label has been
// sent, while the test presses Ctrl+P.
const rounds = 20;
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
openPath('/repairs/7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01');
const menu = await until(() => document.querySelector('.pr-menu'), 30000);
if (!menu) return { signedIn: true, problem: 'no print menu' };
const choose = (select, value) => {
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
};
const outcomes = {};
for (const [target, choice] of [['system', 'TamrelLabel'], ['network', '__network__']]) {
  buttonNamed('Yazıcı ayarları', menu).click();
  const dialog = await until(() => document.querySelector('dialog[open]'));
  const select = await until(() => {
    const found = dialog.querySelector('select.pr-select');
    return found && found.options.length > 2 ? found : null;
  }, 20000);
  choose(select, choice);
  if (choice === '__network__') fill(await until(() => fieldLabelled('Ağ yazıcısı (IP adresi)', dialog)), '127.0.0.1');
  await pause(300);
  buttonNamed('Tamam', dialog).click();
  await until(() => !document.querySelector('dialog[open]'));
  document.activeElement?.blur();
  let sent = 0;
  let previous = null;
  const failures = [];
  const observer = new MutationObserver(() => {
    const line = text(menu.querySelector('.pr-line'));
    if (line !== previous && previous === 'Gönderiliyor…') {
      if (line === 'Yazıcıya gönderildi.') stage(target + '-' + ++sent);
      else failures.push(line);
    }
    previous = line;
  });
  observer.observe(menu, { subtree: true, childList: true, characterData: true });
  stage(target + '-ready');
  await until(() => sent >= rounds || failures.length > 0, 600000);
  observer.disconnect();
  outcomes[target] = { sent, failures };
}
return { signedIn: true, outcomes, stored: JSON.parse(localStorage.getItem('tamrel.print') ?? 'null') };
