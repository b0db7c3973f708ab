// jsdom has the <dialog> element but not its modal methods; tests of components
// that open dialogs install this minimal stand-in (open attribute only).
export function installDialogSupport(): void {
  const proto = HTMLDialogElement.prototype as HTMLDialogElement & { showModal?: () => void };
  if (typeof proto.showModal === "function") return;
  proto.showModal = function showModal(this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
  proto.show = proto.showModal;
  proto.close = function close(this: HTMLDialogElement) {
    this.removeAttribute("open");
  };
}
