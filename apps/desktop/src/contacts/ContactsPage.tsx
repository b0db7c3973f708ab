// The contacts screen: the list on the left, and on the right the pane the route
// names (new form, edit form, one contact, or a hint). The list stays mounted, so
// its search and order survive opening people; the panes are rebuilt per id.
import { useEffect, useState } from "react";
import { useNavigate, useParams, useSearchParams } from "react-router-dom";
import { useReadyShop } from "../data/shop";
import { Button } from "../ui/FormKit";
import { MessageScreen } from "../ui/screens";
import { ContactDetail } from "./ContactDetail";
import { ContactList } from "./ContactList";
import { EditContactForm } from "./EditContactForm";
import { NewContactForm } from "./NewContactForm";
import { contactTexts } from "../records/contacts/texts";
import "./contacts.css";
import "../records/contacts/contacts.css";

export function ContactsPage() {
  const { id, mode } = useParams();
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const [noRecords, setNoRecords] = useState(false);
  const shop = useReadyShop();
  const isNew = id === "new";
  const isEdit = Boolean(id) && !isNew && mode === "edit";

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "n") {
        event.preventDefault();
        navigate("/contacts/new");
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [navigate]);

  let pane;
  if (isNew) {
    const name = search.get("name") ?? "";
    const phone = search.get("phone") ?? "";
    pane = (
      <NewContactForm key={`${name}\u0000${phone}`} shopId={shop.shopId} prefillName={name} prefillPhone={phone} />
    );
  } else if (id && isEdit) {
    pane = <EditContactForm key={id} shopId={shop.shopId} contactId={id} />;
  } else if (id) {
    pane = <ContactDetail key={id} contactId={id} />;
  } else {
    pane = <MessageScreen body={noRecords ? contactTexts.noContacts : contactTexts.choose} />;
  }

  return (
    <section className="ui-page" data-screen="/contacts">
      <header className="ui-page-head">
        <h1 className="page-title">{contactTexts.title}</h1>
        <span className="ui-spacer" />
        <Button title={contactTexts.newShortcut} disabled={isNew} onClick={() => navigate("/contacts/new")}>
          {contactTexts.newButton}
        </Button>
      </header>
      <div className="ui-panes">
        <div className="ui-list-pane">
          <ContactList
            shopId={shop.shopId}
            selectedId={isNew ? null : (id ?? null)}
            formOpen={isNew || isEdit}
            onNoRecords={setNoRecords}
          />
        </div>
        <div className="ui-panes-main ct-pane">{pane}</div>
      </div>
    </section>
  );
}
