// The signed-in part of the page: the shop context around the frame. Loaded as its
// own chunk once a session exists, so the start-up script holds only sign-in.
import { ShopProvider } from "../data/shop";
import { ShellLayout } from "./ShellLayout";

export function SignedInFrame({ userId }: { userId: string }) {
  return (
    <ShopProvider key={userId}>
      <ShellLayout />
    </ShopProvider>
  );
}
