// First start: asks for a restart; the restarted program answers "again".
if (localStorage.getItem('tamrel.restarted') === null) {
  localStorage.setItem('tamrel.restarted', '1');
  await new Promise((r) => setTimeout(r, 200));
  await window.__SHELL_BRIDGE__.invoke('plugin:process|restart', {});
  return 'first';
}
return 'again';
